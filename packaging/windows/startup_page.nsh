; Where the program starts at log-on: for the user who installs (HKCU Run), for every user of the
; machine (HKLM Run), not at all, or, instead of the window program, the service of
; service_install.nsh. A page of four radio buttons chooses; a silent install reads
; /RUNAT=user|machine|none|service and otherwise starts it for the installing user, as the page
; does when nothing is changed on it.

!define LUMAFORT_RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

!define LUMAFORT_OTHER_ACCOUNT_TEXT "This installer runs with another account's rights than \
yours, so it cannot start the program when you alone log on."

!define LUMAFORT_STARTUP_TEXT "${PRODUCT_NAME} keeps your host name up to date while it runs. \
Started at log-on, it runs hidden, with only its icon in the notification area."

!define LUMAFORT_SERVICE_CHOICE_TEXT "As a &service for the whole machine (no window, updates \
even when nobody is logged on)"

Var RunAt
Var RunAtUserPossible
Var RunAtUserButton
Var RunAtMachineButton
Var RunAtNoneButton
Var RunAtServiceButton

; Sets $RunAt from /RUNAT=, or ends the installer with exit code 2 for an unknown place.
Function ReadRunAtSwitch
    StrCpy $RunAt "user"
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/RUNAT=" $1
    ${IfNot} ${Errors}
        ${If} $1 == "user"
            StrCpy $RunAt "user"
        ${ElseIf} $1 == "machine"
            StrCpy $RunAt "machine"
        ${ElseIf} $1 == "none"
            StrCpy $RunAt "none"
        ${ElseIf} $1 == "service"
            StrCpy $RunAt "service"
        ${Else}
            MessageBox MB_ICONSTOP "/RUNAT= takes user, machine, none or service, not '$1'." \
                /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

Function StartupPageShow
    !insertmacro MUI_HEADER_TEXT "Start at log-on" "Choose whether the program starts by itself."
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    ${NSD_CreateLabel} 0 0 100% 36u "${LUMAFORT_STARTUP_TEXT}"
    Pop $0
    ${NSD_CreateRadioButton} 10u 44u -10u 12u "Start it when I &log on"
    Pop $RunAtUserButton
    ${NSD_CreateRadioButton} 10u 60u -10u 12u "Start it when &any user of this computer logs on"
    Pop $RunAtMachineButton
    ${NSD_CreateRadioButton} 10u 76u -10u 12u "Do &not start it at log-on"
    Pop $RunAtNoneButton
    ; Two lines: the text is longer than the page is wide.
    ${NSD_CreateRadioButton} 10u 92u -10u 20u "${LUMAFORT_SERVICE_CHOICE_TEXT}"
    Pop $RunAtServiceButton
    ${NSD_AddStyle} $RunAtServiceButton ${BS_MULTILINE}
    ${If} $RunAtUserPossible != "1"
        ${NSD_CreateLabel} 0 116u 100% 24u "${LUMAFORT_OTHER_ACCOUNT_TEXT}"
        Pop $0
        EnableWindow $RunAtUserButton 0
    ${EndIf}
    ${If} $RunAt == "machine"
        ${NSD_Check} $RunAtMachineButton
    ${ElseIf} $RunAt == "none"
        ${NSD_Check} $RunAtNoneButton
    ${ElseIf} $RunAt == "service"
        ${NSD_Check} $RunAtServiceButton
    ${Else}
        ${NSD_Check} $RunAtUserButton
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function StartupPageLeave
    StrCpy $RunAt "user"
    ${NSD_GetState} $RunAtMachineButton $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $RunAt "machine"
    ${EndIf}
    ${NSD_GetState} $RunAtNoneButton $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $RunAt "none"
    ${EndIf}
    ${NSD_GetState} $RunAtServiceButton $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $RunAt "service"
    ${EndIf}
FunctionEnd

; Writes the one Run value $RunAt asks for, after removing both, so that a new choice replaces an
; earlier installation's.
Function WriteRunEntry
    DeleteRegValue HKCU "${LUMAFORT_RUN_KEY}" "${PRODUCT_NAME}"
    DeleteRegValue HKLM "${LUMAFORT_RUN_KEY}" "${PRODUCT_NAME}"
    ${If} $RunAt == "user"
        WriteRegStr HKCU "${LUMAFORT_RUN_KEY}" "${PRODUCT_NAME}" '"$INSTDIR\${PROGRAM_NAME}" /h'
    ${ElseIf} $RunAt == "machine"
        WriteRegStr HKLM "${LUMAFORT_RUN_KEY}" "${PRODUCT_NAME}" '"$INSTDIR\${PROGRAM_NAME}" /h'
    ${EndIf}
FunctionEnd

; Over-the-shoulder elevation: a standard user who installs with an administrator's password runs
; this installer as that administrator, whose HKCU is not the user's; nor has a deployment run as
; SYSTEM a user at all. A Run value "for me" would then start the program for the wrong account.
; $RunAtUserPossible is "1" when the installer's account is the one logged on to this session, or
; when the session's user cannot be told (then as before); otherwise "0", and the choice for the
; installing user is refused when asked for by /RUNAT=user and replaced by "none" when it was
; only the default.
!define LUMAFORT_WTS_CURRENT_SESSION -1
!define LUMAFORT_WTS_USER_NAME 5

Function CheckRunAtUser
    StrCpy $RunAtUserPossible "1"
    System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i ${LUMAFORT_WTS_CURRENT_SESSION}, \
i ${LUMAFORT_WTS_USER_NAME}, *p .r1, *i .r2) i .r0'
    ${If} $0 <> 0
        System::Call 'kernel32::lstrcpynW(w .r3, p r1, i ${NSIS_MAX_STRLEN})'
        System::Call 'wtsapi32::WTSFreeMemory(p r1)'
        System::Call 'advapi32::GetUserNameW(w .r4, *i ${NSIS_MAX_STRLEN}) i .r0'
        ; LogicLib's == ignores case, as Windows does with account names.
        ${If} $0 <> 0
        ${AndIf} $3 != $4
            StrCpy $RunAtUserPossible "0"
        ${EndIf}
    ${EndIf}
    ${If} $RunAtUserPossible != "1"
    ${AndIf} $RunAt == "user"
        ${GetParameters} $0
        ClearErrors
        ${GetOptions} $0 "/RUNAT=" $1
        ${IfNot} ${Errors}
            MessageBox MB_ICONSTOP "/RUNAT=user: ${LUMAFORT_OTHER_ACCOUNT_TEXT}" /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        StrCpy $RunAt "none"
    ${EndIf}
FunctionEnd
