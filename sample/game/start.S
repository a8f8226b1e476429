# Entry point: the BIOS has loaded the body and set the stack and gp from the header, but it does
# not clear the bss. Interrupts stay masked: the game polls the CD-ROM controller.
        .section .text.start, "ax"
        .globl _start
        .ent _start
_start:
        mfc0    $t0, $12                # status register: interrupts off
        li      $t1, ~1
        and     $t0, $t0, $t1
        mtc0    $t0, $12
        li      $t0, 0x1F801074         # interrupt mask: nothing
        sw      $zero, 0($t0)
        la      $t0, __bss_start
        la      $t1, __bss_end
1:      beq     $t0, $t1, 2f
        sw      $zero, 0($t0)
        addiu   $t0, $t0, 4
        b       1b
2:      jal     main
3:      b       3b
        .end _start

# putchar of the BIOS: A-function 0x3C, reached through the table at 0xA0.
        .text
        .globl bios_putchar
        .ent bios_putchar
bios_putchar:
        li      $t2, 0xA0
        li      $t1, 0x3C
        jr      $t2
        .end bios_putchar
