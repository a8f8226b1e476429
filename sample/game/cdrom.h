/* The CD-ROM controller, polled with interrupts masked. */
#ifndef GAME_CDROM_H
#define GAME_CDROM_H

#define CD_DATA_BYTES 2048u  /* user data of a Form 1 sector */
#define CD_WHOLE_BYTES 2340u /* header (4), sub-header (8) and the rest of a Mode 2 sector */

/* What a read delivers of each sector. */
#define CD_READ_DATA 0  /* the user data of Form 1 */
#define CD_READ_WHOLE 1 /* header, sub-header and the rest of a Mode 2 sector */
#define CD_READ_AUDIO 2 /* an audio frame, read like a whole sector: its bytes after the first 12 */

/* Starts a read of consecutive sectors at `lba` (sectors of the volume: address - 150), each
   delivered as `kind` says. 0 when the controller refused. */
int cd_start_read(unsigned long lba, int kind);
/* The next sector of the read, `bytes` long (2048 or 2340). 0 when none came. */
int cd_next_sector(unsigned char* buffer, unsigned long bytes);
/* Ends the read. */
void cd_stop(void);
/* The table of contents, as the controller gives it: the first and last track's numbers (GetTN),
   and where a track starts, in minutes and seconds of the disc's address (GetTD; track 0 is the
   lead-out). The controller gives no frame. 0 when it refused. */
int cd_track_numbers(unsigned char* first, unsigned char* last);
/* Where the read is, from the sub-channel (GetlocP): the track and index, and the position
   within the track (counted back from INDEX 01 in the pregap) and on the disc, in frames. */
struct cd_position {
  unsigned char track, index;
  unsigned long relative, absolute;
};
int cd_position(struct cd_position* where);
int cd_track_start(unsigned char track, unsigned char* minute, unsigned char* second);

#endif
