/* Where the disc's file table lies in this program, and the facts of an entry. The layout engine
   writes the table into the boot file at a fixed file offset; the BIOS loads file offset X at
   LOAD_ADDRESS + X - 2048 (the first 2048 bytes are the executable's header). The build gives the
   offset and the count of entries (sample/game/CMakeLists.txt: the profile of SLUS00747, 983
   entries at 0x87654, unless a build of the game says otherwise), to game.ld as well. */
#ifndef GAME_LAYOUT_H
#define GAME_LAYOUT_H

#if !defined(TABLE_FILE_OFFSET) || !defined(TABLE_ENTRIES)
#error "the build gives TABLE_FILE_OFFSET and TABLE_ENTRIES"
#endif

#define LOAD_ADDRESS 0x80010000u
#define ENTRY_BYTES 8u

#define STREAM_CHECK_BYTE 0xFFu   /* a stream's entry carries this in place of a check byte */
#define CHECK_STRIDE 512u         /* the check byte combines every 512th byte of a file */
#define STREAM_SECTOR_BYTES 2336u /* a stream file holds sub-header and data of whole sectors */

/* Defined by game.ld at LOAD_ADDRESS + TABLE_FILE_OFFSET - 2048. */
extern const volatile unsigned char file_table[(TABLE_ENTRIES)*ENTRY_BYTES];

#endif
