/* The table of contents as the game sees it: GetTN for the first and last track, GetTD for each
   track's start and the lead-out, in whole seconds (the controller gives no frame). A track after
   the first is read for TOC_FRAMES frames one second after the start that GetTD gives, so the
   frames lie within the track wherever in that second it starts; their CRC covers each frame as
   the controller delivers it (CD_WHOLE_BYTES, the frame without its first 12 bytes). GetlocP
   after those frames gives the track's INDEX 01 to the frame. */
#include "toc.h"

#include "cdrom.h"
#include "checks.h"
#include "tty.h"

#define TOC_FRAMES 4

static unsigned char frame_buffer[CD_WHOLE_BYTES];

static void two_digits(unsigned long value) {
  tty_decimal(value / 10);
  tty_decimal(value % 10);
}

static void time_text(unsigned long minute, unsigned long second) {
  two_digits(minute);
  tty_text(":");
  two_digits(second);
}

static void address_text(unsigned long address) {
  time_text(address / 75 / 60, address / 75 % 60);
  tty_text(":");
  two_digits(address % 75);
}

/* Reads TOC_FRAMES frames of `track` from the disc address `address` into `crc`, and where the
   sub-channel then says the track's INDEX 01 lies (the address less the position in the track)
   into `index01`: 0, or what went wrong. */
static const char* read_frames(unsigned char track, unsigned long address, unsigned long* crc,
                               unsigned long* index01) {
  struct file_sums sums;
  struct cd_position where;
  int i;
  sums_begin(&sums);
  if (!cd_start_read(address - 150, CD_READ_AUDIO)) return "the drive refused the read";
  for (i = 0; i < TOC_FRAMES; ++i) {
    if (!cd_next_sector(frame_buffer, CD_WHOLE_BYTES)) {
      cd_stop();
      return "no data came";
    }
    sums_take(&sums, frame_buffer, CD_WHOLE_BYTES, 0);
  }
  if (!cd_position(&where)) {
    cd_stop();
    return "the drive refused GetlocP";
  }
  cd_stop();
  if (where.track != track || where.index != 1 || where.relative > where.absolute)
    return "the sub-channel names another track or index";
  *index01 = where.absolute - where.relative;
  *crc = sums_crc(&sums);
  return 0;
}

static int report_track(unsigned char track, int first) {
  unsigned char minute, second;
  unsigned long crc = 0, index01 = 0;
  const char* fault = 0;
  tty_text("VELLISK TRACK ");
  tty_decimal(track);
  if (!cd_track_start(track, &minute, &second)) {
    tty_text(" BAD the drive refused GetTD\n");
    return 1;
  }
  tty_text(" start ");
  time_text(minute, second);
  if (!first) {
    const unsigned long at = (minute * 60ul + second + 1) * 75;
    fault = read_frames(track, at, &crc, &index01);
    tty_text(" frames ");
    tty_decimal(TOC_FRAMES);
    tty_text(" at ");
    address_text(at);
    if (!fault) {
      tty_text(" crc ");
      tty_hex(crc, 8);
      tty_text(" index01 ");
      address_text(index01);
    }
  }
  if (fault) {
    tty_text(" BAD ");
    tty_text(fault);
  } else {
    tty_text(" OK");
  }
  tty_text("\n");
  return fault != 0;
}

unsigned long toc_report(void) {
  unsigned char first, last, minute, second, track;
  unsigned long faults = 0;
  tty_text("VELLISK TOC ");
  if (!cd_track_numbers(&first, &last)) {
    tty_text("BAD the drive refused GetTN\n");
    return 1;
  }
  tty_text("first ");
  tty_decimal(first);
  tty_text(" last ");
  tty_decimal(last);
  if (cd_track_start(0, &minute, &second)) {
    tty_text(" leadout ");
    time_text(minute, second);
    tty_text(" OK\n");
  } else {
    tty_text(" BAD the drive refused GetTD for the lead-out\n");
    ++faults;
  }
  for (track = first; track && track <= last; ++track)
    faults += report_track(track, track == first);
  return faults;
}
