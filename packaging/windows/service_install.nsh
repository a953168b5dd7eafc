; The fourth log-on choice, "service": lumafort-dnsd.exe beside the window program, registered as
; the service LumafortDns (automatic, delayed start, as NT AUTHORITY\LocalService: it only reads
; the settings key and makes HTTP requests), with recovery actions (restart after 30 s on the
; first two failures), the event source its messages go to, and started. The service and the
; window program never run side by side: the window program refuses to start while the service
; runs. Any other choice, and the uninstaller, stop and delete the service and its event source;
; the settings stay.
;
; The service manager runs the program from $INSTDIR, which install_folder.nsh keeps inside
; Program Files: no one but an administrator can put another program, or a library beside it, in
; its place between the file command and the start.
;
; The build passes SERVICE_PROGRAM (the built lumafort-dnsd.exe).

!define LUMAFORT_SERVICE_NAME "LumafortDns"
!define LUMAFORT_SERVICE_PROGRAM "lumafort-dnsd.exe"
!define LUMAFORT_SERVICE_DESCRIPTION "Keeps the host name of the Lumafort dynamic DNS service \
pointed at this machine, whether or not anyone is logged on."
!define LUMAFORT_EVENT_SOURCE_KEY \
    "SYSTEM\CurrentControlSet\Services\EventLog\Application\${PRODUCT_NAME}"
; EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE
!define LUMAFORT_EVENT_TYPES 7
; Seconds without a failure after which the failure count starts again: a day.
!define LUMAFORT_FAILURE_RESET_S 86400

!macro LUMAFORT_SERVICE_REMOVAL un
; Stops the service when it runs; net.exe returns once it has stopped.
Function ${un}StopService
    nsExec::ExecToLog '"$SYSDIR\net.exe" stop ${LUMAFORT_SERVICE_NAME}'
    Pop $0
FunctionEnd

; Stops and deletes the service, its event source and its program, if they are there.
Function ${un}RemoveService
    Call ${un}StopService
    nsExec::ExecToLog '"$SYSDIR\sc.exe" delete ${LUMAFORT_SERVICE_NAME}'
    Pop $0
    DeleteRegKey HKLM "${LUMAFORT_EVENT_SOURCE_KEY}"
    Delete /REBOOTOK "$INSTDIR\${LUMAFORT_SERVICE_PROGRAM}"
FunctionEnd
!macroend

!insertmacro LUMAFORT_SERVICE_REMOVAL ""
!insertmacro LUMAFORT_SERVICE_REMOVAL "un."

; Runs sc.exe with the arguments; sets the error flag when it fails.
!macro LUMAFORT_SC ARGUMENTS
    nsExec::ExecToLog '"$SYSDIR\sc.exe" ${ARGUMENTS}'
    Pop $0
    ${If} $0 != 0
        SetErrors
    ${EndIf}
!macroend

; The service's settings, for sc create or, when it is there already, sc config. The program's
; path is quoted: it holds blanks.
!define LUMAFORT_SERVICE_CONFIG 'binPath= "\"$INSTDIR\${LUMAFORT_SERVICE_PROGRAM}\"" \
start= delayed-auto obj= "NT AUTHORITY\LocalService" DisplayName= "${PRODUCT_NAME}"'

; Installs, registers and starts the service. A step that fails is told in the details and ends
; the installer with exit code 1 after the rest.
Function InstallService
    SetOutPath "$INSTDIR"
    File "/oname=${LUMAFORT_SERVICE_PROGRAM}" "${SERVICE_PROGRAM}"
    WriteRegExpandStr HKLM "${LUMAFORT_EVENT_SOURCE_KEY}" "EventMessageFile" \
        "$INSTDIR\${LUMAFORT_SERVICE_PROGRAM}"
    WriteRegDWORD HKLM "${LUMAFORT_EVENT_SOURCE_KEY}" "TypesSupported" ${LUMAFORT_EVENT_TYPES}
    ClearErrors
    !insertmacro LUMAFORT_SC 'create ${LUMAFORT_SERVICE_NAME} ${LUMAFORT_SERVICE_CONFIG}'
    ${If} ${Errors}
        ClearErrors
        !insertmacro LUMAFORT_SC 'config ${LUMAFORT_SERVICE_NAME} ${LUMAFORT_SERVICE_CONFIG}'
    ${EndIf}
    ; wine's sc.exe has no config: the stopped service is made again.
    ${If} ${Errors}
        ClearErrors
        !insertmacro LUMAFORT_SC 'delete ${LUMAFORT_SERVICE_NAME}'
        !insertmacro LUMAFORT_SC 'create ${LUMAFORT_SERVICE_NAME} ${LUMAFORT_SERVICE_CONFIG}'
    ${EndIf}
    !insertmacro LUMAFORT_SC 'description ${LUMAFORT_SERVICE_NAME} "${LUMAFORT_SERVICE_DESCRIPTION}"'
    !insertmacro LUMAFORT_SC 'failure ${LUMAFORT_SERVICE_NAME} \
reset= ${LUMAFORT_FAILURE_RESET_S} actions= restart/30000/restart/30000//'
    nsExec::ExecToLog '"$SYSDIR\net.exe" start ${LUMAFORT_SERVICE_NAME}'
    Pop $0
    ${If} $0 != 0
        SetErrors
    ${EndIf}
    ${If} ${Errors}
        DetailPrint "The service ${LUMAFORT_SERVICE_NAME} could not be set up or started."
        SetErrorLevel 1
    ${EndIf}
FunctionEnd

; After the files: the service when it was chosen, else none.
Function SetUpOrRemoveService
    ${If} $RunAt == "service"
        Call InstallService
    ${Else}
        Call RemoveService
    ${EndIf}
FunctionEnd
