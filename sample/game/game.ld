/* The sample game in memory: code and data from the load address, the file table where the
   boot file's table lands, the bss after it. */
OUTPUT_FORMAT("elf32-tradlittlemips")
OUTPUT_ARCH(mips)
ENTRY(_start)

LOAD_ADDRESS = 0x80010000;
HEADER_BYTES = 2048;                          /* file offset X is loaded at LOAD_ADDRESS + X - 2048 */
/* TABLE_FILE_OFFSET and TABLE_ENTRIES come from the build (--defsym), as they come to the code. */
TABLE_ADDRESS = LOAD_ADDRESS + TABLE_FILE_OFFSET - HEADER_BYTES;
TABLE_BYTES = TABLE_ENTRIES * 8;
/* The second table of the executable, of SECTOR_TABLE_ENTRIES entries of 8 bytes, below the first. */
SECTOR_TABLE_ADDRESS = LOAD_ADDRESS + SECTOR_TABLE_FILE_OFFSET - HEADER_BYTES;
SECTOR_TABLE_BYTES = SECTOR_TABLE_ENTRIES * 8;

SECTIONS
{
  . = LOAD_ADDRESS;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  ASSERT(. <= SECTOR_TABLE_ADDRESS, "the program reaches into its second table")

  .sector_table SECTOR_TABLE_ADDRESS : {
    sector_table = .;
    BYTE(0xEE)
    . = sector_table + SECTOR_TABLE_BYTES;
  } =0xEE
  ASSERT(. <= TABLE_ADDRESS, "the second table reaches into the file table")

  /* Filled with 0xEE, so that what the layout writes stands out. */
  .file_table TABLE_ADDRESS : {
    file_table = .;
    BYTE(0xEE)
    . = file_table + TABLE_BYTES;
  } =0xEE

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  ASSERT(__bss_end <= 0x801F0000, "the bss reaches the stack")

  /DISCARD/ : { *(.MIPS.abiflags) *(.reginfo) *(.pdr) *(.comment) *(.gnu.attributes) *(.note*) }
}
