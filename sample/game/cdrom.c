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

static int command(unsigned char code, const unsigned char* parameters, int count) {
  int i;
  while (CD_STATUS & STATUS_BUSY) {
  }
  CD_STATUS = 1;
  CD_REG3 = 0x1F; /* stale flags of an earlier command */
  CD_STATUS = 0;
  for (i = 0; i < count; ++i) CD_REG2 = parameters[i];
  CD_REG1 = code;
  return wait_for(INT_ACKNOWLEDGE);
}

static unsigned char bcd(unsigned long value) {
  return (unsigned char)((value / 10) << 4 | value % 10);
}

int cd_start_read(unsigned long lba, int whole) {
  const unsigned long address = lba + 150; /* the first 2 seconds hold no sector of the volume */
  unsigned char mode = (unsigned char)(MODE_DOUBLE_SPEED | (whole ? MODE_WHOLE_SECTOR : 0));
  unsigned char location[3];
  location[0] = bcd(address / (60 * 75));
  location[1] = bcd(address / 75 % 60);
  location[2] = bcd(address % 75);
  return command(CMD_SETMODE, &mode, 1) && command(CMD_SETLOC, location, 3) &&
         command(CMD_READN, 0, 0);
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
