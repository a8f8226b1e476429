#include "cdrom.h"

#define CD_STATUS (*(volatile unsigned char*)0x1F801800) /* write: register index */
#define CD_REG1 (*(volatile unsigned char*)0x1F801801)   /* command; response */
#define CD_REG2 (*(volatile unsigned char*)0x1F801802)   /* parameter; data */
#define CD_REG3 (*(volatile unsigned char*)0x1F801803)   /* index 0: request; index 1: flags */

#define STATUS_RESPONSE_READY 0x20
#define STATUS_BUSY 0x80
#define REQUEST_DATA 0x80
#define ACKNOWLEDGE 0x07

#define CMD_SETLOC 0x02
#define CMD_READN 0x06
#define CMD_PAUSE 0x09
#define CMD_SETMODE 0x0E
#define CMD_GETLOCP 0x11
#define CMD_GETTN 0x13
#define CMD_GETTD 0x14

#define MODE_DOUBLE_SPEED 0x80
#define MODE_WHOLE_SECTOR 0x20

#define INT_DATA_READY 1
#define INT_COMPLETE 2
#define INT_ACKNOWLEDGE 3

/* Polls of the flag register before a reply counts as missing: far more than a seek takes. */
#define WAIT_POLLS 4000000ul

static int wait_interrupt(void) {
  unsigned long n;
  for (n = 0; n < WAIT_POLLS; ++n) {
    int flags;
    CD_STATUS = 1;
    flags = CD_REG3 & 7;
    if (flags) return flags;
  }
  return 0;
}

static void acknowledge(void) {
  while (CD_STATUS & STATUS_RESPONSE_READY) (void)CD_REG1;
  CD_STATUS = 1;
  CD_REG3 = ACKNOWLEDGE;
}

/* Waits for `wanted`, acknowledging sectors that arrive on the way (a read ends with some). */
static int wait_for(int wanted) {
  for (;;) {
    const int got = wait_interrupt();
    if (!got) return 0;
    acknowledge();
    if (got == wanted) return 1;
    if (got != INT_DATA_READY) return 0;
  }
}

/* Sends a command and waits for its first reply, whose first `size` bytes go to `reply` (most
   replies begin with the status byte). 0 when the controller answered with an error, too few
   bytes or not at all. */
static int command_reply(unsigned char code, const unsigned char* parameters, int count,
                         unsigned char* reply, int size) {
  int i, got;
  while (CD_STATUS & STATUS_BUSY) {
  }
  CD_STATUS = 1;
  CD_REG3 = 0x1F; /* stale flags of an earlier command */
  CD_STATUS = 0;
  for (i = 0; i < count; ++i) CD_REG2 = parameters[i];
  CD_REG1 = code;
  while ((got = wait_interrupt()) == INT_DATA_READY) acknowledge(); /* the end of a read */
  if (got != INT_ACKNOWLEDGE) {
    if (got) acknowledge();
    return 0;
  }
  for (i = 0; i < size && (CD_STATUS & STATUS_RESPONSE_READY); ++i) reply[i] = CD_REG1;
  acknowledge();
  return i == size;
}

static int command(unsigned char code, const unsigned char* parameters, int count) {
  return command_reply(code, parameters, count, 0, 0);
}

static unsigned char from_bcd(unsigned char value) {
  return (unsigned char)((value >> 4) * 10 + (value & 15));
}

static unsigned char bcd(unsigned long value) {
  return (unsigned char)((value / 10) << 4 | value % 10);
}

int cd_start_read(unsigned long lba, int kind) {
  const unsigned long address = lba + 150; /* the first 2 seconds hold no sector of the volume */
  unsigned char mode = MODE_DOUBLE_SPEED;
  unsigned char location[3];
  /* An audio frame is read as a whole sector without the mode's CD-DA bit (0x01): PCSX-Reloaded
     takes a read of an audio track with that bit set as Play and delivers no sector, and without
     it delivers the frame as it would a data sector. */
  if (kind != CD_READ_DATA) mode |= MODE_WHOLE_SECTOR;
  location[0] = bcd(address / (60 * 75));
  location[1] = bcd(address / 75 % 60);
  location[2] = bcd(address % 75);
  return command(CMD_SETMODE, &mode, 1) && command(CMD_SETLOC, location, 3) &&
         command(CMD_READN, 0, 0);
}

int cd_position(struct cd_position* where) {
  unsigned char reply[8];
  if (!command_reply(CMD_GETLOCP, 0, 0, reply, 8)) return 0;
  where->track = from_bcd(reply[0]);
  where->index = from_bcd(reply[1]);
  where->relative = (from_bcd(reply[2]) * 60ul + from_bcd(reply[3])) * 75 + from_bcd(reply[4]);
  where->absolute = (from_bcd(reply[5]) * 60ul + from_bcd(reply[6])) * 75 + from_bcd(reply[7]);
  return 1;
}

int cd_track_numbers(unsigned char* first, unsigned char* last) {
  unsigned char reply[3];
  if (!command_reply(CMD_GETTN, 0, 0, reply, 3)) return 0;
  *first = from_bcd(reply[1]);
  *last = from_bcd(reply[2]);
  return 1;
}

int cd_track_start(unsigned char track, unsigned char* minute, unsigned char* second) {
  const unsigned char number = bcd(track);
  unsigned char reply[3];
  if (!command_reply(CMD_GETTD, &number, 1, reply, 3)) return 0;
  *minute = from_bcd(reply[1]);
  *second = from_bcd(reply[2]);
  return 1;
}

int cd_next_sector(unsigned char* buffer, unsigned long bytes) {
  unsigned long i;
  const int got = wait_interrupt();
  if (got != INT_DATA_READY) {
    if (got) acknowledge();
    return 0;
  }
  while (CD_STATUS & STATUS_RESPONSE_READY) (void)CD_REG1;
  CD_STATUS = 0;
  CD_REG3 = REQUEST_DATA; /* without it the data register reads as zero */
  for (i = 0; i < bytes; ++i) buffer[i] = CD_REG2;
  CD_STATUS = 0;
  CD_REG3 = 0;
  acknowledge();
  return 1;
}

void cd_stop(void) {
  if (command(CMD_PAUSE, 0, 0)) wait_for(INT_COMPLETE);
}
