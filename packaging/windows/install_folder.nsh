; The install folder lies in Program Files (the 64-bit one, as the programs are), or the
; installer refuses it. The elevated installer, the service (as LocalService) and every user's program run
; the programs from there, and Windows loads a program's libraries from its own folder first: a
; folder that any user could write (C:\Lumafort, made anywhere with the inherited ACL of C:\)
; would let them plant a library or swap a program, and run code as an administrator. Giving such
; a folder an ACL of our own would not undo what was planted in it before, nor take it from a
; user who owns it; only the folders that Windows keeps for administrators hold nothing that
; another user put there.

!define LUMAFORT_INSTALL_FOLDER_TEXT "$(^Name) is installed in a folder inside Program Files, \
which only administrators may change: another folder would let any user change the programs that \
run with an administrator's rights."

Var InstallFolderAllowed

; Sets $InstallFolderAllowed to 1 when $INSTDIR, made absolute (so that ".." cannot step out),
; lies below $PROGRAMFILES64, else to 0.
Function CheckInstallFolder
    Push $R0
    Push $R1
    System::Call 'kernel32::GetFullPathNameW(w "$INSTDIR", i ${NSIS_MAX_STRLEN}, w .R0, p 0) i .R1'
    StrCpy $InstallFolderAllowed 0
    ${If} $R1 > 0
        Push $R0
        Push "$PROGRAMFILES64\"
        Call IsBelow
        Pop $R1
        StrCpy $InstallFolderAllowed $R1
    ${EndIf}
    Pop $R1
    Pop $R0
FunctionEnd

; Takes a path and a folder ending in "\" from the stack; leaves 1 when the path lies below the
; folder (NSIS compares without regard to case, as Windows does), else 0.
Function IsBelow
    Exch $R0 ; the folder
    Exch
    Exch $R1 ; the path
    Push $R2
    Push $R3
    StrLen $R2 $R0
    StrCpy $R3 $R1 $R2
    StrCpy $R1 $R1 "" $R2
    ${If} $R3 == $R0
    ${AndIf} $R1 != ""
        StrCpy $R0 1
    ${Else}
        StrCpy $R0 0
    ${EndIf}
    Pop $R3
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd

; On the folder page: Next stays disabled for a folder outside Program Files.
Function .onVerifyInstDir
    Call CheckInstallFolder
    ${If} $InstallFolderAllowed != 1
        Abort
    ${EndIf}
FunctionEnd

; Before anything is installed (a silent install has no folder page): the installer ends with
; exit code 2 for a folder outside Program Files.
Function RefuseInstallFolderOutsideProgramFiles
    Call CheckInstallFolder
    ${If} $InstallFolderAllowed != 1
        MessageBox MB_ICONSTOP "${LUMAFORT_INSTALL_FOLDER_TEXT}$\r$\n$\r$\nNot: $INSTDIR" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
FunctionEnd
