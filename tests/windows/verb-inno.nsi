; A plug-in's installer that behaves as Inno Setup's do: it ignores "/S", and without "/VERYSILENT"
; it would show its wizard (here it marks that it would have, installs nothing and ends with 2, Inno's
; "cancelled"); it registers "<AppId>_is1" with a plain UninstallString to unins000.exe, which needs
; "/VERYSILENT" too. Made with NSIS, as no Inno Setup runs on Debian.
Target amd64-unicode
Name "Foo Inno Verb"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Foo Inno Verb"
RequestExecutionLevel admin
SilentInstall silent
SilentUnInstall silent
!include "FileFunc.nsh"
!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\{3C9A4E11-7B2D-4F60-A1E8-5D0C2B7F9E41}_is1"
!define MARKS "Software\Foo Inno Verb"

!macro NeedVerySilent what
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/VERYSILENT" $1
    IfErrors 0 +5
        SetRegView 64
        WriteRegStr HKLM "${MARKS}" "${what}" "shown"
        SetErrorLevel 2
        Quit
!macroend

Function .onInit
    !insertmacro NeedVerySilent "Wizard"
FunctionEnd

Function un.onInit
    !insertmacro NeedVerySilent "UninstallWizard"
FunctionEnd

Section
    SetOutPath "$INSTDIR"
    File "verb.txt"
    WriteUninstaller "$INSTDIR\unins000.exe"
    SetRegView 64
    WriteRegStr HKLM "${ENTRY}" "DisplayName" "Foo Inno Verb"
    WriteRegStr HKLM "${ENTRY}" "DisplayVersion" "3.0"
    WriteRegStr HKLM "${ENTRY}" "UninstallString" '"$INSTDIR\unins000.exe"'
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\verb.txt"
    Delete "$INSTDIR\unins000.exe"
    RMDir "$INSTDIR"
    SetRegView 64
    DeleteRegKey HKLM "${ENTRY}"
SectionEnd
