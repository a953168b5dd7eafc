; The settings key made ready by the program's own elevated step, "lumafort-dns.exe
; --prepare-settings-key users|administrators": the key HKLM\SOFTWARE\Lumafort\Dynamic DNS
; Service, in the 32-bit registry view, created when absent and given an ACL of its own. SYSTEM
; and the administrators have full control; every user of the machine may read the settings (the
; program needs that) and, unless /USERSCANSTORE=0, also store them, which an ordinary user's
; program could not do under HKEY_LOCAL_MACHINE otherwise. Keys above it keep their ACLs; the
; uninstaller leaves the key and its values alone.

Var SettingsKeyWriters

; Sets $SettingsKeyWriters from /USERSCANSTORE=1|0 (1 when absent), or ends the installer with
; exit code 2 for another value.
Function ReadUsersCanStoreSwitch
    StrCpy $SettingsKeyWriters "users"
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/USERSCANSTORE=" $1
    ${IfNot} ${Errors}
        ${If} $1 == "1"
            StrCpy $SettingsKeyWriters "users"
        ${ElseIf} $1 == "0"
            StrCpy $SettingsKeyWriters "administrators"
        ${Else}
            MessageBox MB_ICONSTOP "/USERSCANSTORE= takes 1 or 0, not '$1'." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; Runs the installed program's step; the installation fails when it does.
Function PrepareSettingsKey
    DetailPrint "Preparing the settings key (stored by: $SettingsKeyWriters)"
    ClearErrors
    ExecWait '"$INSTDIR\${PROGRAM_NAME}" --prepare-settings-key $SettingsKeyWriters' $0
    ${If} ${Errors}
    ${OrIf} $0 != 0
        MessageBox MB_ICONSTOP "The key for the program's settings could not be prepared \
(error $0)." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd
