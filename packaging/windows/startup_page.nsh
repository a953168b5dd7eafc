; Where the program starts at log-on: for the user who installs (HKCU Run), for every user of the
; machine (HKLM Run) or not at all. A page of three radio buttons chooses; a silent install reads
; /RUNAT=user|machine|none and otherwise starts it for the installing user, as the page does when
; nothing is changed on it.

!define LUMAFORT_RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

!define LUMAFORT_STARTUP_TEXT "${PRODUCT_NAME} keeps your host name up to date while it runs. \
Started at log-on, it runs hidden, with only its icon in the notification area."

Var RunAt
Var RunAtUserButton
Var RunAtMachineButton
Var RunAtNoneButton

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
        ${Else}
            MessageBox MB_ICONSTOP "/RUNAT= takes user, machine or none, not '$1'." /SD IDOK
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
    ${NSD_CreateRadioButton} 10u 62u -10u 12u "Start it when &any user of this computer logs on"
    Pop $RunAtMachineButton
    ${NSD_CreateRadioButton} 10u 80u -10u 12u "Do &not start it at log-on"
    Pop $RunAtNoneButton
    ${If} $RunAt == "machine"
        ${NSD_Check} $RunAtMachineButton
    ${ElseIf} $RunAt == "none"
        ${NSD_Check} $RunAtNoneButton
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
