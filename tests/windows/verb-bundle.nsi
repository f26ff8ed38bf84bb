; A plug-in's installer that behaves as a WiX bundle does: without "/quiet" it would show its window
; (here it marks that it would have, installs nothing and ends with 1602, "cancelled"); it ends with
; 3010 when it installed, a restart being needed to finish, and registers its entry with a plain
; UninstallString of itself with "/uninstall", which needs "/quiet" too. Made with NSIS, as WiX's
; bundle tool does not run on Debian.
Target amd64-unicode
Name "Foo Bundle Verb"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Foo Bundle Verb"
RequestExecutionLevel admin
SilentInstall silent
SilentUnInstall silent
!include "FileFunc.nsh"
!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\{8E1D5B27-4A93-4C0F-B6E2-91F7A3C5D804}"
!define MARKS "Software\Foo Bundle Verb"

!macro NeedQuiet what
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/quiet" $1
    IfErrors 0 +5
        SetRegView 64
        WriteRegStr HKLM "${MARKS}" "${what}" "shown"
        SetErrorLevel 1602
        Quit
!macroend

Function .onInit
    !insertmacro NeedQuiet "Window"
FunctionEnd

Function un.onInit
    !insertmacro NeedQuiet "UninstallWindow"
FunctionEnd

Section
    SetOutPath "$INSTDIR"
    File "verb.txt"
    WriteUninstaller "$INSTDIR\bundle.exe"
    SetRegView 64
    WriteRegStr HKLM "${ENTRY}" "DisplayName" "Foo Bundle Verb"
    WriteRegStr HKLM "${ENTRY}" "DisplayVersion" "1.4.2"
    WriteRegStr HKLM "${ENTRY}" "UninstallString" '"$INSTDIR\bundle.exe" /uninstall'
    SetErrorLevel 3010
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\verb.txt"
    Delete "$INSTDIR\bundle.exe"
    RMDir "$INSTDIR"
    SetRegView 64
    DeleteRegKey HKLM "${ENTRY}"
SectionEnd
