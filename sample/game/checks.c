/*
 * Keeps a running CRC-32 and a sparse exclusive-or check over bytes that arrive in pieces:
 * sums_begin once, sums_take in file order, then sums_crc, which leaves the sums unchanged.
 */
#include "checks.h"
#include "layout.h"

static unsigned long crc_table[256];

static void make_crc_table(void) {
  unsigned long n;
  for (n = 0; n < 256; ++n) {
    unsigned long c = n;
    int k;
    for (k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
  }
}

void sums_begin(struct file_sums* sums) {
  /* Entry 1 is nonzero once the table is built; entry 0 is zero even then. */
  if (!crc_table[1]) make_crc_table();
  sums->offset = 0;
  sums->check = 0;
  sums->crc = 0xFFFFFFFFu;
}

void sums_take(struct file_sums* sums, const unsigned char* bytes, unsigned long count,
               int counts_for_check) {
  unsigned long crc = sums->crc;
  unsigned long i;
  for (i = 0; i < count; ++i) crc = crc_table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  sums->crc = crc;
  /* Returning here leaves offset alone, so these bytes do not shift the stride. Otherwise, at
     offset 700, the first byte checked is bytes[324], file offset 1024. */
  if (!counts_for_check) return;
  /* the first multiple of CHECK_STRIDE at or after the current offset */
  for (i = (CHECK_STRIDE - sums->offset % CHECK_STRIDE) % CHECK_STRIDE; i < count;
       i += CHECK_STRIDE)
    sums->check ^= bytes[i];
  sums->offset += count;
}

unsigned long sums_crc(const struct file_sums* sums) { return sums->crc ^ 0xFFFFFFFFu; }
