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

!define /ifndef WM_CLOSE 0x0010
!define /ifndef WM_ENDSESSION 0x0016
!define LUMAFORT_PROCESS_ACCESS 0x00100001 ; SYNCHRONIZE | PROCESS_TERMINATE
!define LUMAFORT_WAIT_OBJECT_0 0
!define LUMAFORT_END_WAIT_MS 10000

!macro LUMAFORT_END_RUNNING_PROGRAM un
; $0 the main window, $1 its process id, $2 the process, $3 the wait's result, $4 the owner window.
Function ${un}EndRunningProgram
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    FindWindow $0 "TMainAppForm" "${PRODUCT_NAME}"
    ${If} $0 <> 0
        DetailPrint "Ending the running ${PRODUCT_NAME}"
        System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
        System::Call 'kernel32::OpenProcess(i ${LUMAFORT_PROCESS_ACCESS}, i 0, i r1) p .r2'
        System::Call 'user32::PostMessageW(p r0, i ${WM_ENDSESSION}, p 1, p 0)'
        System::Call 'kernel32::WaitForSingleObject(p r2, i ${LUMAFORT_END_WAIT_MS}) i .r3'
        ${If} $3 <> ${LUMAFORT_WAIT_OBJECT_0}
            FindWindow $4 "TInvisMainForm" "InvisMainForm"
            System::Call 'user32::PostMessageW(p r4, i ${WM_CLOSE}, p 0, p 0)'
            System::Call 'kernel32::WaitForSingleObject(p r2, i ${LUMAFORT_END_WAIT_MS}) i .r3'
        ${EndIf}
        ${If} $3 <> ${LUMAFORT_WAIT_OBJECT_0}
            DetailPrint "${PRODUCT_NAME} did not end by itself; ending its process"
            System::Call 'kernel32::TerminateProcess(p r2, i 1)'
            System::Call 'kernel32::WaitForSingleObject(p r2, i ${LUMAFORT_END_WAIT_MS})'
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
