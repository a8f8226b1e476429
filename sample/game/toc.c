/* The table of contents as the game sees it: GetTN for the first and last track, GetTD for each
   track's start and the lead-out, in whole seconds (the controller gives no frame). A track after
   the first is read for TOC_FRAMES frames one second after the start that GetTD gives, so the
   frames lie within the track wherever in that second it starts; their CRC covers each frame as
   the controller delivers it (CD_WHOLE_BYTES, the frame without its first 12 bytes). */
#include "toc.h"

#include "cdrom.h"
#include "checks.h"
#include "tty.h"

#define TOC_FRAMES 4

static unsigned char frame_buffer[CD_WHOLE_BYTES];

static void time_text(unsigned long minute, unsigned long second) {
  tty_decimal(minute / 10);
  tty_decimal(minute % 10);
  tty_text(":");
  tty_decimal(second / 10);
  tty_decimal(second % 10);
}

/* Reads TOC_FRAMES frames from the disc address `address` into `crc`: 0, or what went wrong. */
static const char* read_frames(unsigned long address, unsigned long* crc) {
  struct file_sums sums;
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
  cd_stop();
  *crc = sums_crc(&sums);
  return 0;
}

static int report_track(unsigned char track, int first) {
  unsigned char minute, second;
  unsigned long crc = 0;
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
    fault = read_frames(at, &crc);
    tty_text(" frames ");
    tty_decimal(TOC_FRAMES);
    tty_text(" at ");
    time_text(at / 75 / 60, at / 75 % 60);
    tty_text(":00");
    if (!fault) {
      tty_text(" crc ");
      tty_hex(crc, 8);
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
  for (track = first; track && track <= last; ++track) faults += report_track(track, track == first);
  return faults;
}
