/* The sample game: it reads every file its table names, from the sector the table gives, and
   reports on the BIOS TTY what it found, one line per entry, then a summary and an end marker.
   The screen turns green when every entry was good, red otherwise. */
#include "cdrom.h"
#include "checks.h"
#include "layout.h"
#include "screen.h"
#include "toc.h"
#include "tty.h"

#define SUBMODE_FORM2 0x20
#define SUBMODE_REALTIME 0x40
#define DISC_SECTORS (80ul * 60 * 75) /* the most a CD holds: 80 minutes of 75 sectors a second */

/* Builds for the boot check's own tests define STOP_AFTER_ENTRIES: after that many entries the
   game hangs in silence, or, with REPEAT_LAST_ENTRY, reads and reports its last entry again
   without end, as a game caught in a loop would. The check must end both and say which. */
#ifndef STOP_AFTER_ENTRIES
#define STOP_AFTER_ENTRIES 0
#endif
#ifndef REPEAT_LAST_ENTRY
#define REPEAT_LAST_ENTRY 0
#endif

struct entry {
  unsigned long length;
  unsigned long sector;
  unsigned char check;
};

struct outcome {
  struct file_sums sums;
  unsigned long stream_sectors;
  unsigned long form2_sectors;
  const char* fault; /* 0 when the file read as the table says */
  unsigned long fault_sector;
};

static unsigned char sector_buffer[CD_WHOLE_BYTES];

static struct entry entry_at(unsigned long index) {
  const volatile unsigned char* at = file_table + index * ENTRY_BYTES;
  struct entry e;
  e.length =
      at[0] | (unsigned long)at[1] << 8 | (unsigned long)at[2] << 16 | (unsigned long)at[3] << 24;
  e.sector = at[4] | (unsigned long)at[5] << 8 | (unsigned long)at[6] << 16;
  e.check = at[7];
  return e;
}

static unsigned char from_bcd(unsigned char value) {
  return (unsigned char)((value >> 4) * 10 + (value & 15));
}

static int header_names(const unsigned char* header, unsigned long lba) {
  const unsigned long address = lba + 150;
  return from_bcd(header[0]) == address / (60 * 75) && from_bcd(header[1]) == address / 75 % 60 &&
         from_bcd(header[2]) == address % 75 && header[3] == 2;
}

static void fail(struct outcome* out, const char* fault, unsigned long sector) {
  if (out->fault) return;
  out->fault = fault;
  out->fault_sector = sector;
}

/* The index file's first sector, kept when the main table's walk reads it, and its entry. */
static unsigned char index_sector[CD_DATA_BYTES];
static unsigned long index_entry; /* its number in the main table, 0 when none was found */

static int is_index(const unsigned char* sector) {
  unsigned long i;
  for (i = 0; i < INDEX_MAGIC_BYTES; ++i)
    if (sector[i] != (unsigned char)INDEX_MAGIC[i]) return 0;
  return 1;
}

/* `bytes` of data from sectors of 2048 at `lba`, taken into the sums. The first sector of the
   index file is kept as the file that holds it is read (`number` its entry, 0 for none). */
static void read_span(unsigned long lba, unsigned long bytes, unsigned long number,
                      struct outcome* out) {
  const unsigned long first = lba;
  if (!cd_start_read(lba, CD_READ_DATA)) {
    fail(out, "the drive refused the read", lba);
    return;
  }
  for (; bytes; ++lba) {
    const unsigned long take = bytes < CD_DATA_BYTES ? bytes : CD_DATA_BYTES;
    if (!cd_next_sector(sector_buffer, CD_DATA_BYTES)) {
      fail(out, "no data came", lba);
      break;
    }
    if (number && lba == first && !index_entry && is_index(sector_buffer)) {
      unsigned long i;
      for (i = 0; i < CD_DATA_BYTES; ++i) index_sector[i] = i < take ? sector_buffer[i] : 0;
      index_entry = number;
    }
    sums_take(&out->sums, sector_buffer, take, 1);
    bytes -= take;
  }
  cd_stop();
}

/* A data file: its length in bytes from sectors of 2048. */
static void read_data(unsigned long number, const struct entry* e, struct outcome* out) {
  read_span(e->sector, e->length, number, out);
  if (!out->fault && out->sums.check != e->check) fail(out, "check byte differs", e->sector);
}

/* A stream: whole sectors, each with its header address and sub-header. The sums cover the
   sub-header and the user data of the sector's form (2048 bytes in Form 1, 2324 in Form 2). */
static void read_stream(const struct entry* e, struct outcome* out) {
  const unsigned long count = (e->length + STREAM_SECTOR_BYTES - 1) / STREAM_SECTOR_BYTES;
  unsigned long lba = e->sector;
  if (!cd_start_read(lba, CD_READ_WHOLE)) {
    fail(out, "the drive refused the read", lba);
    return;
  }
  for (; lba < e->sector + count; ++lba) {
    const unsigned char* subheader = sector_buffer + 4;
    int i, copies_agree = 1;
    if (!cd_next_sector(sector_buffer, CD_WHOLE_BYTES)) {
      fail(out, "no data came", lba);
      break;
    }
    ++out->stream_sectors;
    if (!header_names(sector_buffer, lba)) fail(out, "header names another sector", lba);
    for (i = 0; i < 4; ++i) copies_agree &= subheader[i] == subheader[i + 4];
    if (!copies_agree) fail(out, "sub-header copies differ", lba);
    if (!(subheader[2] & SUBMODE_REALTIME)) fail(out, "not a stream sector", lba);
    if (subheader[2] & SUBMODE_FORM2) ++out->form2_sectors;
    sums_take(&out->sums, subheader, 8 + ((subheader[2] & SUBMODE_FORM2) ? 2324 : 2048), 0);
  }
  cd_stop();
  out->sums.check = STREAM_CHECK_BYTE; /* the table's mark of a stream, whatever its bytes */
}

static void report(unsigned long index, const struct entry* e, const struct outcome* out) {
  tty_text("VELLISK ENTRY ");
  tty_decimal(index + 1);
  tty_text(" sector ");
  tty_decimal(e->sector);
  tty_text(" length ");
  tty_decimal(e->length);
  tty_text(" check ");
  tty_hex(out->sums.check, 2);
  tty_text(" expected ");
  tty_hex(e->check, 2);
  tty_text(" crc ");
  tty_hex(sums_crc(&out->sums), 8);
  if (e->check == STREAM_CHECK_BYTE) {
    tty_text(" stream ");
    tty_decimal(out->stream_sectors);
    tty_text(" form2 ");
    tty_decimal(out->form2_sectors);
  }
  if (out->fault) {
    tty_text(" BAD ");
    tty_text(out->fault);
    tty_text(" at sector ");
    tty_decimal(out->fault_sector);
  } else {
    tty_text(" OK");
  }
  tty_text("\n");
}

static unsigned long little32(const volatile unsigned char* at) {
  return at[0] | (unsigned long)at[1] << 8 | (unsigned long)at[2] << 16 |
         (unsigned long)at[3] << 24;
}

static int is_bcd(unsigned char value) { return (value >> 4) < 10 && (value & 15) < 10; }

/* One entry of a table other than the main one: the file read from `sector`, `bytes` long, and
   reported with the entry's own values (`length` in the table's unit). 1 when it read well. */
static int read_item(unsigned long table, unsigned long number, unsigned long sector,
                     unsigned long length, unsigned long bytes, const char* fault) {
  struct outcome out;
  out.stream_sectors = out.form2_sectors = 0;
  out.fault = fault;
  out.fault_sector = sector;
  sums_begin(&out.sums);
  if (!out.fault && (sector >= DISC_SECTORS || bytes / CD_DATA_BYTES >= DISC_SECTORS - sector))
    fail(&out, "beyond the end of any disc", sector);
  if (!out.fault) read_span(sector, bytes, 0, &out);
  tty_text("VELLISK ITEM ");
  tty_decimal(table);
  tty_text(" ");
  tty_decimal(number);
  tty_text(" sector ");
  tty_decimal(sector);
  tty_text(" length ");
  tty_decimal(length);
  tty_text(" crc ");
  tty_hex(sums_crc(&out.sums), 8);
  if (out.fault) {
    tty_text(" BAD ");
    tty_text(out.fault);
    tty_text(" at sector ");
    tty_decimal(out.fault_sector);
  } else {
    tty_text(" OK");
  }
  tty_text("\n");
  return out.fault == 0;
}

/* The table in the index file: sectors and lengths in bytes, up to the entry that ends them. */
static void read_index_table(unsigned long* read, unsigned long* bad) {
  unsigned long count = 0, n;
  if (!index_entry) {
    tty_text("VELLISK TABLE 2 BAD no file of the main table begins with " INDEX_MAGIC "\n");
    ++*bad;
    return;
  }
  while (count < INDEX_MOST_ENTRIES &&
         little32(index_sector + INDEX_FIRST_ENTRY + count * INDEX_ENTRY_BYTES) != 0xFFFFFFFFu)
    ++count;
  tty_text("VELLISK TABLE 2 in entry ");
  tty_decimal(index_entry);
  tty_text(" at byte ");
  tty_decimal(INDEX_FIRST_ENTRY);
  tty_text(" entries ");
  tty_decimal(count);
  tty_text("\n");
  for (n = 0; n < count; ++n) {
    const unsigned char* at = index_sector + INDEX_FIRST_ENTRY + n * INDEX_ENTRY_BYTES;
    const unsigned long length = little32(at + 4);
    ++*read;
    *bad += !read_item(2, n + 1, little32(at), length, length, 0);
  }
}

/* The executable's second table: BCD disc addresses and lengths in sectors of 2048 bytes. */
static void read_sector_table(unsigned long* read, unsigned long* bad) {
  unsigned long n;
  tty_text("VELLISK TABLE 3 at ");
  tty_hex((unsigned long)sector_table, 8);
  tty_text(" entries ");
  tty_decimal(SECTOR_TABLE_ENTRIES);
  tty_text("\n");
  for (n = 0; n < SECTOR_TABLE_ENTRIES; ++n) {
    const volatile unsigned char* at = sector_table + n * SECTOR_ENTRY_BYTES;
    const unsigned long sectors = little32(at + 4);
    const int bcd = is_bcd(at[0]) && is_bcd(at[1]) && is_bcd(at[2]);
    const unsigned long address =
        (from_bcd(at[0]) * 60ul + from_bcd(at[1])) * 75ul + from_bcd(at[2]);
    const char* fault = !bcd              ? "no BCD disc address"
                        : address < 150   ? "an address before the first sector"
                        : sectors >= DISC_SECTORS ? "beyond the end of any disc"
                                          : 0;
    ++*read;
    *bad += !read_item(3, n + 1, bcd && address >= 150 ? address - 150 : 0, sectors,
                       fault ? 0 : sectors * CD_DATA_BYTES, fault);
  }
}

int main(void) {
  unsigned long index, read = 0, bad = 0, toc_faults;
  int stopped = 0;
  screen_fill(COLOUR_WORKING);
  tty_text("\nVELLISK BOOT table at ");
  tty_hex((unsigned long)file_table, 8);
  tty_text(" entries ");
  tty_decimal(TABLE_ENTRIES);
  tty_text("\n");
  toc_faults = toc_report();
  for (index = 0; index < TABLE_ENTRIES; ++index) {
    const struct entry e = entry_at(index);
    struct outcome out;
    if (!e.length) continue;
    out.stream_sectors = out.form2_sectors = 0;
    out.fault = 0;
    out.fault_sector = 0;
    sums_begin(&out.sums);
    /* A table that was never written (0xEE throughout) names no sector of any disc. */
    if (e.sector >= DISC_SECTORS || e.length / CD_DATA_BYTES >= DISC_SECTORS - e.sector)
      fail(&out, "beyond the end of any disc", e.sector);
    else if (e.check == STREAM_CHECK_BYTE)
      read_stream(&e, &out);
    else
      read_data(index + 1, &e, &out);
    report(index, &e, &out);
    ++read;
    bad += out.fault != 0;
    stopped |= read == STOP_AFTER_ENTRIES;
    if (stopped) {
      while (!REPEAT_LAST_ENTRY) continue;
      --index;
    }
  }
  read_index_table(&read, &bad);
  read_sector_table(&read, &bad);
  screen_fill(read && !bad && !toc_faults ? COLOUR_GOOD : COLOUR_BAD);
  tty_text("VELLISK SUMMARY read ");
  tty_decimal(read);
  tty_text(" good ");
  tty_decimal(read - bad);
  tty_text(" bad ");
  tty_decimal(bad);
  tty_text("\nVELLISK END\n");
  return 0;
}
