# No resources, but the symbols that a native module carries them between.
    .section .rodata
    .globl OrmelResources
OrmelResources:
    .globl OrmelResourcesEnd
OrmelResourcesEnd:
    .section .note.GNU-stack,"",@progbits
