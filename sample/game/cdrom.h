/* The CD-ROM controller, polled with interrupts masked. */
#ifndef GAME_CDROM_H
#define GAME_CDROM_H

#define CD_DATA_BYTES 2048u  /* user data of a Form 1 sector */
#define CD_WHOLE_BYTES 2340u /* header (4), sub-header (8) and the rest of a Mode 2 sector */

/* Starts a read of consecutive sectors at `lba`: whole sectors when `whole` is set, else user
   data. 0 when the controller refused. */
int cd_start_read(unsigned long lba, int whole);
/* The next sector of the read, `bytes` long (2048 or 2340). 0 when none came. */
int cd_next_sector(unsigned char* buffer, unsigned long bytes);
/* Ends the read. */
void cd_stop(void);

#endif
