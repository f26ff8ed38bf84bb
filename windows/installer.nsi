; The app's Windows installer: "Mirelund Audio.exe" into Program Files, a Start-menu entry and an
; uninstaller. "/S" installs (and uninstalls) without questions. Started by the app's self-update,
; it waits for the running app to close before replacing it, and starts the new one when it is done.
; makensis -DVERSION=1.0.0 -DAPP=<path of the exe> -DOUT=<setup file> installer.nsi
; A 64-bit setup for a 64-bit program (and one that 64-bit-only Wine runs).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MirelundAudio"

Name "Mirelund Audio ${VERSION}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Mirelund Audio"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Mirelund Audio"
VIAddVersionKey "CompanyName" "Mirelund Audio"
VIAddVersionKey "FileDescription" "Mirelund Audio setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Mirelund Audio"
AutoCloseWindow true

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
FunctionEnd

Section
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    ; The app that started this setup may still be closing: its file stays locked until it has.
    StrCpy $0 0
    waitForApp:
        ClearErrors
        Delete "$INSTDIR\Mirelund Audio.exe"
        IfErrors 0 appGone
        IntOp $0 $0 + 1
        IntCmp $0 100 0 0 +3
        Sleep 100
        Goto waitForApp
        ; 10 s passed: the file stays and File below reports why.
    appGone:
    File "/oname=Mirelund Audio.exe" "${APP}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Mirelund Audio.lnk" "$INSTDIR\Mirelund Audio.exe"

    WriteRegStr HKLM "${KEY}" "DisplayName" "Mirelund Audio"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "Mirelund Audio"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\Mirelund Audio.exe"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1

    ; Asked for by a person (or by the app updating itself), the new app starts; "/S" leaves it be.
    ; Through the desktop's shell, so that it runs with the user's own rights, not the setup's.
    IfSilent +2
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\Mirelund Audio.exe"'
SectionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$INSTDIR\Mirelund Audio.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Mirelund Audio.lnk"
    DeleteRegKey HKLM "${KEY}"
SectionEnd
