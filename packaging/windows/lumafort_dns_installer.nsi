; The Windows installer of lumafort-dns.exe: the program in Program Files for every user of the
; machine (install_folder.nsh refuses any other folder), a Start-menu shortcut, the log-on start
; of startup_page.nsh (or the service of service_install.nsh), the settings key of
; settings_key.nsh and an uninstaller that Add/Remove Programs lists. The uninstaller keeps the
; stored settings (HKLM\SOFTWARE\Lumafort, in the 32-bit registry view), so that a new
; installation finds them again.
;
; The build passes: PRODUCT_NAME (the program's title), PUBLISHER, VERSION (major.minor.patch),
; PROGRAM (the built lumafort-dns.exe), SERVICE_PROGRAM (the built lumafort-dnsd.exe), ICON and
; OUTFILE; SIGN_COMMAND when the files are signed.

; NSIS 3's stub guards its own library loading: before anything else it limits the search to the
; system folder (SetDefaultDllDirectories) and loads the system libraries it needs from there, so
; a planted DLL beside the downloaded installer is never loaded; the script has no setting for it.
; Its plug-ins (System) are unpacked into a fresh $PLUGINSDIR and loaded by full path.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define PROGRAM_NAME "lumafort-dns.exe"
!define UNINSTALLER_NAME "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"

; First: its flags cover the file commands of everything included below.
!include "${__FILEDIR__}\release_files.nsh"
!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${__FILEDIR__}\install_folder.nsh"
!include "${__FILEDIR__}\end_running_program.nsh"
!include "${__FILEDIR__}\startup_page.nsh"
!include "${__FILEDIR__}\service_install.nsh"
!include "${__FILEDIR__}\settings_key.nsh"

Name "${PRODUCT_NAME}"
BrandingText "${PRODUCT_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_DIRECTORYPAGE_TEXT_TOP "${LUMAFORT_INSTALL_FOLDER_TEXT}"
!insertmacro MUI_PAGE_DIRECTORY
Page custom StartupPageShow StartupPageLeave
!insertmacro MUI_PAGE_INSTFILES

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!insertmacro LUMAFORT_END_RUNNING_PROGRAM ""
!insertmacro LUMAFORT_END_RUNNING_PROGRAM "un."

; Without UAC a standard user's installer is not raised to an administrator: stop at once, with
; ERROR_ELEVATION_REQUIRED as the exit code, rather than fail on the first machine-wide write.
!macro LUMAFORT_REQUIRE_ADMINISTRATOR
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_ICONSTOP "$(^Name) is installed for every user: run this as an \
administrator." /SD IDOK
        SetErrorLevel 740
        Quit
    ${EndIf}
!macroend

Function .onInit
    !insertmacro LUMAFORT_REQUIRE_ADMINISTRATOR
    SetShellVarContext all
    Call ReadRunAtSwitch
    Call CheckRunAtUser
    Call ReadUsersCanStoreSwitch
FunctionEnd

Section "Install"
    Call RefuseInstallFolderOutsideProgramFiles
    Call StopService
    Call EndRunningProgram
    Call MoveProgramInUseAside
    SetOutPath "$INSTDIR"
    File "/oname=${PROGRAM_NAME}" "${PROGRAM}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER_NAME}"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${PROGRAM_NAME}" "" "$INSTDIR\${PROGRAM_NAME}" 0
    Call WriteRunEntry
    Call SetUpOrRemoveService
    Call WriteUninstallRegistration
    ; Last: should it fail, what is installed can still be uninstalled.
    Call PrepareSettingsKey
SectionEnd

Function WriteUninstallRegistration
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_NAME},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_NAME}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_NAME}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, of everything installed.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

Function un.onInit
    !insertmacro LUMAFORT_REQUIRE_ADMINISTRATOR
    SetShellVarContext all
FunctionEnd

; The folder goes last: a caller that waits for the uninstaller's copy in TEMP can wait for it.
Section "Uninstall"
    Call un.RemoveService
    Call un.EndRunningProgram
    Delete "${SHORTCUT}"
    DeleteRegValue HKCU "${LUMAFORT_RUN_KEY}" "${PRODUCT_NAME}"
    DeleteRegValue HKLM "${LUMAFORT_RUN_KEY}" "${PRODUCT_NAME}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete /REBOOTOK "$INSTDIR\${PROGRAM_NAME}"
    Delete /REBOOTOK "$INSTDIR\${PROGRAM_NAME}.old"
    Delete "$INSTDIR\${UNINSTALLER_NAME}"
    RMDir /REBOOTOK "$INSTDIR"
SectionEnd
