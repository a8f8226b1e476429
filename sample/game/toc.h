/* The disc's table of contents, read through the controller and reported on the TTY. */
#ifndef GAME_TOC_H
#define GAME_TOC_H

/* Reports the tracks, and the CRC of a few frames of every track after the first; the number of
   faults (a command the controller refused, a read that delivered nothing). */
unsigned long toc_report(void);

#endif
