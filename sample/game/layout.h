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
#if !defined(SECTOR_TABLE_FILE_OFFSET) || !defined(SECTOR_TABLE_ENTRIES)
#error "the build gives SECTOR_TABLE_FILE_OFFSET and SECTOR_TABLE_ENTRIES"
#endif

#define LOAD_ADDRESS 0x80010000u
#define ENTRY_BYTES 8u

#define STREAM_CHECK_BYTE 0xFFu   /* a stream's entry carries this in place of a check byte */
#define CHECK_STRIDE 512u         /* the check byte combines every 512th byte of a file */
#define STREAM_SECTOR_BYTES 2336u /* a stream file holds sub-header and data of whole sectors */

/* Defined by game.ld at LOAD_ADDRESS + TABLE_FILE_OFFSET - 2048. */
extern const volatile unsigned char file_table[(TABLE_ENTRIES)*ENTRY_BYTES];

/* The executable's second table, of another form: SECTOR_TABLE_ENTRIES entries of 8 bytes, the
   file's disc address as BCD minute, second and frame (sector 0 at 00:02:00) in bytes 0 to 2, a
   byte the game leaves alone, and the file's length in sectors of 2048 bytes (32 bits, little
   endian) in bytes 4 to 7. Defined by game.ld at LOAD_ADDRESS + SECTOR_TABLE_FILE_OFFSET - 2048. */
#define SECTOR_ENTRY_BYTES 8u
extern const volatile unsigned char sector_table[(SECTOR_TABLE_ENTRIES)*SECTOR_ENTRY_BYTES];

/* The index file, a data file that the main table names: it begins with INDEX_MAGIC, and from
   byte INDEX_FIRST_ENTRY on holds entries of INDEX_ENTRY_BYTES, each the start sector (bytes 0 to
   3) and the length in bytes (4 to 7) of a file, 32 bits little endian, and four bytes the game
   leaves alone; an entry whose first four bytes are 0xFF ends them. The game keeps the first
   sector of it, so at most this many entries fit. */
#define INDEX_MAGIC "VELLISK INDEX"
#define INDEX_MAGIC_BYTES 13u
#define INDEX_FIRST_ENTRY 16u
#define INDEX_ENTRY_BYTES 12u
#define INDEX_MOST_ENTRIES ((2048u - INDEX_FIRST_ENTRY) / INDEX_ENTRY_BYTES - 1u)

#endif
