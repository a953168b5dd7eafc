; What a release asks of the installer besides its pages and sections:
; - the same bytes from the same sources: the files it packs carry no time of the build (else the
;   time each program was linked would be stored with it). SetDateSave holds for the file
;   commands that come after it in the script, so this file is included before any other;
; - signatures: when the build passes SIGN_COMMAND (a command that signs the file it is given in
;   place), the uninstaller is signed before it is packed and the installer once it is written.

SetDateSave off

!ifdef SIGN_COMMAND
    !uninstfinalize '"${SIGN_COMMAND}" "%1"' = 0
    !finalize '"${SIGN_COMMAND}" "%1"' = 0
!endif
