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

SECTIONS
{
  . = LOAD_ADDRESS;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  ASSERT(. <= TABLE_ADDRESS, "the program reaches into its file table")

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
