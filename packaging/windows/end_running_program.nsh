; Ends a running lumafort-dns.exe before its file is replaced or removed.
;
; The program's main window (class TMainAppForm, titled with the product name, the same title a
; second start looks for) runs the program's Exit when it gets WM_ENDSESSION with a non-zero
; wParam, as at the end of a log-on session: it deletes its tray icon and closes its hidden owner
; window, which ends the program. Exit asks only when the user has typed settings that are not
; accepted yet; that question would hold the program, so if it has not ended in time the hidden
; owner window (class TInvisMainForm) is closed directly, which ends the message loop without a
; question and drops the edits. A program that is still there after both is ended by force.
;
; Only the program of this log-on session is reached: FindWindow sees this desktop's windows.
; A program that another user runs in a session of their own keeps its file in use: the installer
; moves that file aside (MoveProgramInUseAside) and the uninstaller removes it at the next
; restart. When the program here belongs to another account than the installer's (a standard
; user's program, the installer elevated with an administrator's password), the installer may not
; open its process; it then waits for the program's window to go instead, and cannot end it by
; force.

!define /ifndef WM_CLOSE 0x0010
!define /ifndef WM_ENDSESSION 0x0016
!define LUMAFORT_PROCESS_ACCESS 0x00100001 ; SYNCHRONIZE | PROCESS_TERMINATE
!define LUMAFORT_WAIT_OBJECT_0 0
!define LUMAFORT_END_WAIT_MS 10000
!define LUMAFORT_WINDOW_POLL_MS 100

; Sets $3 to ${LUMAFORT_WAIT_OBJECT_0} once the program has ended, waiting at most
; LUMAFORT_END_WAIT_MS: on its process $2 when there is one, else on its main window $0.
!macro LUMAFORT_WAIT_FOR_PROGRAM_END
    ${If} $2 <> 0
        System::Call 'kernel32::WaitForSingleObject(p r2, i ${LUMAFORT_END_WAIT_MS}) i .r3'
    ${Else}
        StrCpy $3 1
        StrCpy $5 0
        ${Do}
            System::Call 'user32::IsWindow(p r0) i .r6'
            ${If} $6 = 0
                StrCpy $3 ${LUMAFORT_WAIT_OBJECT_0}
                ${Break}
            ${EndIf}
            Sleep ${LUMAFORT_WINDOW_POLL_MS}
            IntOp $5 $5 + ${LUMAFORT_WINDOW_POLL_MS}
        ${LoopWhile} $5 < ${LUMAFORT_END_WAIT_MS}
    ${EndIf}
!macroend

!macro LUMAFORT_END_RUNNING_PROGRAM un
; $0 the main window, $1 its process id, $2 the process, $3 the wait's result, $4 the owner window,
; $5 and $6 the wait on the window.
Function ${un}EndRunningProgram
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    FindWindow $0 "TMainAppForm" "${PRODUCT_NAME}"
    ${If} $0 <> 0
        DetailPrint "Ending the running ${PRODUCT_NAME}"
        System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
        System::Call 'kernel32::OpenProcess(i ${LUMAFORT_PROCESS_ACCESS}, i 0, i r1) p .r2'
        System::Call 'user32::PostMessageW(p r0, i ${WM_ENDSESSION}, p 1, p 0)'
        !insertmacro LUMAFORT_WAIT_FOR_PROGRAM_END
        ${If} $3 <> ${LUMAFORT_WAIT_OBJECT_0}
            FindWindow $4 "TInvisMainForm" "InvisMainForm"
            System::Call 'user32::PostMessageW(p r4, i ${WM_CLOSE}, p 0, p 0)'
            !insertmacro LUMAFORT_WAIT_FOR_PROGRAM_END
        ${EndIf}
        ${If} $3 <> ${LUMAFORT_WAIT_OBJECT_0}
        ${AndIf} $2 <> 0
            DetailPrint "${PRODUCT_NAME} did not end by itself; ending its process"
            System::Call 'kernel32::TerminateProcess(p r2, i 1)'
            System::Call 'kernel32::WaitForSingleObject(p r2, i ${LUMAFORT_END_WAIT_MS})'
        ${EndIf}
        ${If} $2 <> 0
            System::Call 'kernel32::CloseHandle(p r2)'
        ${EndIf}
    ${EndIf}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend

; Windows lets the file of a running program be renamed but not replaced: when the program still
; runs (in another user's session, which FindWindow does not reach), its file is moved aside, to
; be deleted at the next restart, so that the new one can be written. The moved program runs on
; until that user logs off.
Function MoveProgramInUseAside
    ${If} ${FileExists} "$INSTDIR\${PROGRAM_NAME}"
        ClearErrors
        FileOpen $0 "$INSTDIR\${PROGRAM_NAME}" a
        ${If} ${Errors}
            DetailPrint "${PRODUCT_NAME} still runs for another user; it is replaced at restart"
            Delete "$INSTDIR\${PROGRAM_NAME}.old"
            Rename "$INSTDIR\${PROGRAM_NAME}" "$INSTDIR\${PROGRAM_NAME}.old"
            Delete /REBOOTOK "$INSTDIR\${PROGRAM_NAME}.old"
        ${Else}
            FileClose $0
        ${EndIf}
    ${EndIf}
FunctionEnd
