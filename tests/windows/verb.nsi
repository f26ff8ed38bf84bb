; A plug-in's installer as vendors make them with NSIS: its own uninstall entry, "Foo Audio Verb",
; with a plain UninstallString and no quiet one, and an uninstaller that removes both.
; 64-bit, as 64-bit plug-ins ship (and 64-bit-only Wine runs).
Target amd64-unicode
Name "Foo Verb"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Foo Verb"
RequestExecutionLevel admin
!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Foo Audio Verb"

Section
    SetOutPath "$INSTDIR"
    File "verb.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    SetRegView 64
    WriteRegStr HKLM "${ENTRY}" "DisplayName" "Foo Verb"
    WriteRegStr HKLM "${ENTRY}" "DisplayVersion" "2.1"
    WriteRegStr HKLM "${ENTRY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\verb.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    SetRegView 64
    DeleteRegKey HKLM "${ENTRY}"
SectionEnd
