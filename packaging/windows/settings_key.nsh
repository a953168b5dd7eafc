; The settings key made ready by the program's own elevated step, "lumafort-dns.exe
; --prepare-settings-key users|administrators": the key HKLM\SOFTWARE\Lumafort\Dynamic DNS
; Service, in the 32-bit registry view, created when absent, owned by the administrators and given
; an ACL of its own. SYSTEM and the administrators have full control; every user of the machine
; may read the settings (the program needs that) and, with /USERSCANSTORE=1, also set them, which
; an ordinary user's program could not do under HKEY_LOCAL_MACHINE otherwise. Without the switch
; every user may set them, except when the service is chosen: the account of a service that runs
; for the whole machine is not every user's to change unless the administrator says so. Keys above
; it keep their ACLs; the uninstaller leaves the key and its values alone.

Var SettingsKeyWriters

; Sets $SettingsKeyWriters from /USERSCANSTORE=1|0 (empty when absent: the log-on choice then
; decides), or ends the installer with exit code 2 for another value.
Function ReadUsersCanStoreSwitch
    StrCpy $SettingsKeyWriters ""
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

; Runs the program's step; the installation fails when it does. The step runs elevated, so it
; runs from the installer's own copy in $PLUGINSDIR (a fresh folder in the administrator's TEMP
; that no one else may write), never from a folder where another file could lie beside it or
; take its place before it starts.
Function PrepareSettingsKey
    ${If} $SettingsKeyWriters == ""
        ${If} $RunAt == "service"
            StrCpy $SettingsKeyWriters "administrators"
        ${Else}
            StrCpy $SettingsKeyWriters "users"
        ${EndIf}
    ${EndIf}
    DetailPrint "Preparing the settings key (stored by: $SettingsKeyWriters)"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\${PROGRAM_NAME}" "${PROGRAM}"
    ClearErrors
    ExecWait '"$PLUGINSDIR\${PROGRAM_NAME}" --prepare-settings-key $SettingsKeyWriters' $0
    ${If} ${Errors}
    ${OrIf} $0 != 0
        MessageBox MB_ICONSTOP "The key for the program's settings could not be prepared \
(error $0)." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd
