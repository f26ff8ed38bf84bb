; The app's Windows installer: "Mirelund Audio.exe" into Program Files (or wherever an earlier copy
; was installed), a Start-menu entry and an uninstaller. "/S" installs (and uninstalls) without
; questions. Started by the app's self-update, it waits for the running app to close before
; replacing it; while the app still runs it changes nothing: interactively it asks the user to close
; it, silently it fails with exit code 2.
; makensis -DVERSION=1.0.0 -DAPP=<path of the exe> -DICON=<icon> -DOUT=<setup file>
;          -DPUBLISHER_ADDRESS=<https address> [-DSIGN=<command signing the file given as %1>] installer.nsi
; A 64-bit setup for a 64-bit program (and one that 64-bit-only Wine runs).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MirelundAudio"
!define PROGRAM "Mirelund Audio.exe"

Name "Mirelund Audio ${VERSION}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Mirelund Audio"
; An update goes where the installed copy is, not where a first install would go.
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Mirelund Audio"
VIAddVersionKey "CompanyName" "Mirelund Audio"
VIAddVersionKey "FileDescription" "Mirelund Audio setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Mirelund Audio"

!ifdef SIGN
; The setup, and the uninstaller it carries, signed as they are written.
!finalize '${SIGN} "%1"'
!uninstfinalize '${SIGN} "%1"'
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE skipFolderWhenUpdating
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run Mirelund Audio"
!define MUI_FINISHPAGE_RUN_FUNCTION startInstalledApp
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Waits up to 10 s for a running copy of the program in $INSTDIR to close (the app that started
; this setup is closing); then asks the user to close it, or, silent, ends with exit code 2 before
; anything has changed. A running program cannot be opened for writing.
!macro WAIT_FOR_APP_TO_CLOSE prefix
Function ${prefix}waitForAppToClose
    IfFileExists "$INSTDIR\${PROGRAM}" 0 closed
    StrCpy $1 0
    tryAgain:
        ClearErrors
        FileOpen $0 "$INSTDIR\${PROGRAM}" a
        IfErrors 0 openable
        IntOp $1 $1 + 1
        IntCmp $1 100 stillRunning 0 stillRunning
        Sleep 100
        Goto tryAgain
    openable:
        FileClose $0
        Goto closed
    stillRunning:
        IfSilent 0 askUser
        SetErrorLevel 2
        Quit
    askUser:
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Mirelund Audio is running from $INSTDIR. Close it, then choose Retry; Cancel changes nothing." \
            IDRETRY tryAgain
        SetErrorLevel 2
        Quit
    closed:
FunctionEnd
!macroend
!insertmacro WAIT_FOR_APP_TO_CLOSE ""
!insertmacro WAIT_FOR_APP_TO_CLOSE "un."

Function .onInit
    SetRegView 64
FunctionEnd

Function skipFolderWhenUpdating
    IfFileExists "$INSTDIR\${PROGRAM}" 0 +2
    Abort
FunctionEnd

; Through the desktop's shell, so that the app runs with the user's own rights, not the setup's.
Function startInstalledApp
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PROGRAM}"'
FunctionEnd

Section
    SetShellVarContext all
    Call waitForAppToClose
    SetOutPath "$INSTDIR"
    File "/oname=${PROGRAM}" "${APP}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Mirelund Audio.lnk" "$INSTDIR\${PROGRAM}"

    WriteRegStr HKLM "${KEY}" "DisplayName" "Mirelund Audio"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "Mirelund Audio"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${KEY}" "URLInfoAbout" "${PUBLISHER_ADDRESS}"
    WriteRegStr HKLM "${KEY}" "HelpLink" "${PUBLISHER_ADDRESS}"
    WriteRegStr HKLM "${KEY}" "URLUpdateInfo" "${PUBLISHER_ADDRESS}"
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "un.Mirelund Audio"
    SectionIn RO
    SetShellVarContext all
    Call un.waitForAppToClose
    Delete "$INSTDIR\${PROGRAM}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Mirelund Audio.lnk"
    DeleteRegKey HKLM "${KEY}"
SectionEnd

; Left unless chosen: the sign-in, the cache and the install records are the user's.
Section /o "un.Your data: sign-in, cache and install records"
    SetShellVarContext current
    RMDir /r "$APPDATA\Mirelund Audio"
SectionEnd
