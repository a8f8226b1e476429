/* What the game computes over a file's bytes as they arrive, sector by sector. */
#ifndef GAME_CHECKS_H
#define GAME_CHECKS_H

struct file_sums {
  unsigned long offset; /* bytes taken so far */
  unsigned char check;  /* exclusive-or of the bytes at every multiple of 512 */
  unsigned long crc;    /* CRC-32 (polynomial 0xEDB88320, reflected, inverted in and out) */
};

void sums_begin(struct file_sums* sums);
/* Takes bytes in file order; `counts_for_check` is 0 for bytes that are no part of the file's
   content as the table sees it (a stream's sub-headers). */
void sums_take(struct file_sums* sums, const unsigned char* bytes, unsigned long count,
               int counts_for_check);
unsigned long sums_crc(const struct file_sums* sums);

#endif
