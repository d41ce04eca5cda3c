' Scripting.FileSystemObject: text files, files and folders, path text, and the file
' errors. Works in a fresh folder under the temporary folder and removes it at the end.
Function ErrOf(code)
    On Error Resume Next
    Execute code
    ErrOf = Err.Number & " " & Err.Description
End Function

Set fso = CreateObject("Scripting.FileSystemObject")
WScript.Echo TypeName(fso) ' expect: FileSystemObject
base = fso.BuildPath(fso.GetSpecialFolder(2).Path, "vbsfso_" & Replace(fso.GetTempName, ".", "_"))
Set top = fso.CreateFolder(base)
WScript.Echo TypeName(top), fso.FolderExists(base), fso.FileExists(base), top.Path = base ' expect: Folder True False True

' Path text works on the text alone, with either separator.
WScript.Echo fso.GetFileName("C:\bot\logs\chat.txt"), fso.GetBaseName("logs/a.tar.gz"), fso.GetExtensionName("a.tar.gz"), "[" & fso.GetExtensionName("README") & "]" ' expect: chat.txt a.tar gz []
WScript.Echo fso.GetParentFolderName("C:\bot\logs\chat.txt"), fso.GetParentFolderName("/x"), "[" & fso.GetParentFolderName("chat.txt") & "]", fso.GetFileName("logs\") ' expect: C:\bot\logs / [] logs
WScript.Echo fso.BuildPath("a\b", "c"), fso.BuildPath("a/b/", "c"), fso.BuildPath("a/", "/c"), fso.GetDriveName("C:\x"), "[" & fso.GetDriveName("/x") & "]" ' expect: a\b\c a/b/c a/c C: []
t = fso.GetTempName
WScript.Echo Len(t), Left(t, 3), Right(t, 4) ' expect: 12 rad .tmp

' Writing, appending and reading back; backslashes in paths are folder separators.
file = base & "\quotes.txt"
Set ts = fso.CreateTextFile(file)
ts.WriteLine "first"
ts.Write "sec"
ts.Write "ond"
ts.WriteBlankLines 2
ts.WriteLine "last"
WScript.Echo TypeName(ts), ts.Line ' expect: TextStream 5
ts.Close
Set ts = fso.OpenTextFile(file, 8)
ts.WriteLine "appended"
ts.Close
Set ts = fso.OpenTextFile(file)
WScript.Echo ts.ReadLine, ts.Line, ts.Read(3), ts.Column, ts.ReadLine ' expect: first 2 sec 4 ond
ts.SkipLine
WScript.Echo "[" & ts.ReadLine & "]", ts.AtEndOfLine, ts.AtEndOfStream ' expect: [last] False False
rest = ts.ReadAll
WScript.Echo rest = "appended" & vbCrLf, ts.AtEndOfStream ' expect: True True
WScript.Echo ErrOf("ts.ReadLine"), "|", ErrOf("ts.ReadAll") ' expect: 62 Input past end of file | 62 Input past end of file
WScript.Echo ErrOf("ts.Write ""x""") ' expect: 54 Bad file mode
ts.Close
WScript.Echo ErrOf("ts.ReadLine") ' expect: 52 Bad file name or number
WScript.Echo fso.GetFile(file).Size ' expect: 33

' Unicode files carry a byte-order mark and read back; LF and CR line ends read too.
Set ts = fso.OpenTextFile(base & "/u.txt", 2, True, -1)
ts.Write "Gr" & ChrW(252) & ChrW(223) & "e " & ChrW(&H416) & vbLf & "two" & vbCr & "three"
ts.Close
WScript.Echo fso.GetFile(base & "/u.txt").Size ' expect: 36
Set ts = fso.OpenTextFile(base & "/u.txt", 1, False, -1)
first = ts.ReadLine
WScript.Echo first = "Gr" & ChrW(252) & ChrW(223) & "e " & ChrW(&H416), ts.ReadLine, ts.ReadLine, ts.AtEndOfStream ' expect: True two three True
ts.Close
Set ts = fso.OpenTextFile(base & "/u8.txt", 2, True)
ts.Write "Gr" & ChrW(252) & "n"
ts.Close
WScript.Echo fso.GetFile(base & "/u8.txt").Size, fso.OpenTextFile(base & "/u8.txt").ReadAll = "Gr" & ChrW(252) & "n" ' expect: 5 True

' Reading a missing file made by OpenTextFile's create flag gives an empty stream.
Set ts = fso.OpenTextFile(base & "/empty.txt", 1, True)
WScript.Echo ts.AtEndOfStream, fso.FileExists(base & "/empty.txt") ' expect: True True
ts.Close

' File objects: properties, copy, move, rename, delete.
Set f = fso.GetFile(file)
WScript.Echo f.Name, f.Type, f.ParentFolder.Path = base, f = f.Path, f.Attributes And 16, IsDate(f.DateLastModified) ' expect: quotes.txt TXT File True True 0 True
fso.CopyFile file, base & "/copy.txt"
f.Copy base & "/"  & "copy2.txt"
WScript.Echo fso.FileExists(base & "/copy.txt"), fso.FileExists(base & "/copy2.txt") ' expect: True True
WScript.Echo ErrOf("fso.CopyFile file, base & ""/copy.txt"", False") ' expect: 58 File already exists
fso.MoveFile base & "/copy.txt", base & "/moved.txt"
WScript.Echo fso.FileExists(base & "/copy.txt"), fso.FileExists(base & "/moved.txt") ' expect: False True
WScript.Echo ErrOf("fso.MoveFile base & ""/moved.txt"", base & ""/copy2.txt""") ' expect: 58 File already exists
Set g = fso.GetFile(base & "/moved.txt")
g.Name = "renamed.txt"
WScript.Echo g.Name, fso.FileExists(base & "/renamed.txt") ' expect: renamed.txt True
g.Delete
WScript.Echo fso.FileExists(base & "/renamed.txt") ' expect: False

' Folders: Files and SubFolders in name order, sizes, wildcards, nested copies.
Set sub1 = fso.CreateFolder(base & "/sub")
sub1.SubFolders.Add "inner"
fso.CopyFile base & "/*.txt", base & "/sub/"
Set names = CreateObject("Scripting.Dictionary")
For Each x In fso.GetFolder(base & "/sub").Files
    names.Add x.Name, x.Size
Next
WScript.Echo Join(names.Keys, ","), sub1.Files.Count, sub1.SubFolders.Count, sub1.SubFolders("inner").Name ' expect: copy2.txt,empty.txt,quotes.txt,u.txt,u8.txt 5 1 inner
WScript.Echo sub1.Files("quotes.txt").Size, sub1.Size, top.IsRootFolder, fso.GetFolder("/").IsRootFolder ' expect: 33 107 False True
fso.DeleteFile base & "/sub/u*.txt"
WScript.Echo sub1.Files.Count ' expect: 3
fso.CopyFolder base & "/sub", base & "/sub2"
WScript.Echo fso.FileExists(base & "/sub2/quotes.txt"), fso.FolderExists(base & "/sub2/inner") ' expect: True True
fso.MoveFolder base & "/sub2", base & "/sub3"
WScript.Echo fso.FolderExists(base & "/sub2"), fso.FolderExists(base & "/sub3") ' expect: False True
fso.DeleteFolder base & "/sub3"
WScript.Echo fso.FolderExists(base & "/sub3") ' expect: False

' The file errors.
WScript.Echo ErrOf("fso.OpenTextFile base & ""/none.txt""")               ' expect: 53 File not found
WScript.Echo ErrOf("fso.OpenTextFile base & ""/no/dir.txt"", 2, True")    ' expect: 76 Path not found
WScript.Echo ErrOf("fso.CreateTextFile base & ""/no/dir.txt""")           ' expect: 76 Path not found
WScript.Echo ErrOf("fso.CreateTextFile file, False")                      ' expect: 58 File already exists
WScript.Echo ErrOf("fso.OpenTextFile file, 3")                            ' expect: 5 Invalid procedure call or argument
WScript.Echo ErrOf("fso.OpenTextFile file, 1, False, 7")                  ' expect: 5 Invalid procedure call or argument
WScript.Echo ErrOf("fso.OpenTextFile base")                               ' expect: 70 Permission denied
WScript.Echo ErrOf("fso.GetFile base & ""/none.txt""")                    ' expect: 53 File not found
WScript.Echo ErrOf("fso.GetFolder base & ""/none""")                      ' expect: 76 Path not found
WScript.Echo ErrOf("fso.CreateFolder base")                               ' expect: 58 File already exists
WScript.Echo ErrOf("fso.CreateFolder base & ""/a/b""")                    ' expect: 76 Path not found
WScript.Echo ErrOf("fso.DeleteFile base & ""/none.txt""")                 ' expect: 53 File not found
WScript.Echo ErrOf("fso.DeleteFile base & ""/*.none""")                   ' expect: 53 File not found
WScript.Echo ErrOf("fso.DeleteFolder base & ""/none""")                   ' expect: 76 Path not found
WScript.Echo ErrOf("fso.CopyFile base & ""/none.txt"", base & ""/x.txt""") ' expect: 53 File not found
WScript.Echo ErrOf("fso.CopyFile file, base & ""/no/""")                  ' expect: 76 Path not found
WScript.Echo ErrOf("fso.OpenTextFile ""C:\bot\x.txt""")                   ' expect: 68 Device unavailable
WScript.Echo fso.FileExists("C:\bot\x.txt"), fso.FileExists(""), fso.DriveExists("C:") ' expect: False False False
WScript.Echo ErrOf("fso.OpenTextFile """"")                               ' expect: 5 Invalid procedure call or argument
WScript.Echo ErrOf("fso.FileExists")                                      ' expect: 450 Wrong number of arguments or invalid property assignment
WScript.Echo ErrOf("fso.GetFile(file).Frob")                              ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("fso.CreateTextFile(base & ""/n.txt"").Read 1")        ' expect: 54 Bad file mode

fso.DeleteFolder base
WScript.Echo fso.FolderExists(base) ' expect: False
Set gone = fso.GetFolder(base) ' expect runtime error 76: Path not found
