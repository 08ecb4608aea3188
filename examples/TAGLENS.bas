Attribute VB_Name = "TAGLENS"
' TAGLENS.bas -- declarations of TAGLENS.dll for Visual Basic 6 and VBA.
'
' Add this module to the project (VB6: Project > Add Module; VBA: File >
' Import File) and put the TAGLENS.dll of the host's width beside the
' program, or in the folder of the document's host, or on the DLL search
' path: bin\TAGLENS.dll for VB6 and 32-bit Office, x64\bin\TAGLENS.dll for
' 64-bit Office (the default since Office 2019). A process loads only a DLL
' of its own width; the other one fails with error 48, "Error in loading
' DLL".
'
' VBA 7 (Office 2010 and later, both widths) wants PtrSafe on every Declare;
' VB6 and VBA 6 know no PtrSafe, hence the two sets below. No argument is a
' pointer-sized number, so none is a LongPtr: every number is 32 bits wide
' in both widths, and TiffTagInfo.Text, a String, is a pointer that VBA
' itself lays out at 4 or 8 bytes, as the DLL of that width expects.
'
' Every export takes an ignored first argument and returns a Long: a status
' (the constants below), or for GetIFDCount the number of IFDs. Paths are
' passed in the ANSI code page, as VB passes every String to a Declare: a
' character the code page lacks becomes "?" or its nearest look-alike (the
' Polish l with stroke becomes a plain "l"), so the call opens no file or
' another one. Pass such a name by its short (8.3) path, which is ASCII.
'
' Text: TiffTagInfo.Text is a String that VB owns and frees. GetTag hands
' the value over as 8-bit text; VB takes its bytes as ANSI characters, by
' the string's length, which is the text's rounded up to an even number of
' bytes, so the text can end in a Chr(0) and, when the value holds a NUL,
' run on past it. TagText cuts it at the first Chr(0).
Option Explicit

Public Const ResultOk As Long = 298
Public Const ResultFailed As Long = 299
Public Const ResultNotTiff As Long = 200
Public Const ResultWrongByteOrder As Long = 201

' The file header as GetHeader reads it; keep it and pass it to GetTag.
Public Type TiffHeaderInfo
    ByteOrder(0 To 3) As Byte    ' the file's first two bytes, then two zeros
    Version As Long              ' 42 for an accepted file
    FirstIfdOffset As Long       ' unsigned in the file: above 2 GiB it reads negative
    FirstIfdEntryCount As Long
End Type

' One directory entry as GetTag returns it.
Public Type TiffTagInfo
    IfdOffset As Long            ' unsigned in the file, as are the offsets below
    IfdEntryCount As Long
    Tag As Long
    FieldType As Long            ' the field type code (1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, ...)
    Count As Long
    DataOffset As Long
    Text As String               ' the value as text: read it with TagText
End Type

#If VBA7 Then
Public Declare PtrSafe Function GetHeader Lib "TAGLENS.dll" (ByVal Reserved As Long, ByRef Header As TiffHeaderInfo) As Long
Public Declare PtrSafe Function GetTag Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal IfdIndex As Long, ByVal EntryIndex As Long, ByRef Info As TiffTagInfo, ByRef Header As TiffHeaderInfo) As Long
Public Declare PtrSafe Function OpenTIFF Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal Path As String) As Long
Public Declare PtrSafe Function CloseTIFF Lib "TAGLENS.dll" (ByVal Reserved As Long) As Long
Public Declare PtrSafe Function GetIFDCount Lib "TAGLENS.dll" (ByVal Reserved As Long) As Long
Public Declare PtrSafe Function GetTIFFWidth_Height_And_Resolution Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal Path As String, ByVal IfdLimit As Long, ByRef Width As Long, ByRef Height As Long, ByRef XResolution As Long, ByRef YResolution As Long) As Long
Public Declare PtrSafe Function FixStripByteCounts Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal Path As String, ByVal FileLength As Long) As Long
#Else
Public Declare Function GetHeader Lib "TAGLENS.dll" (ByVal Reserved As Long, ByRef Header As TiffHeaderInfo) As Long
Public Declare Function GetTag Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal IfdIndex As Long, ByVal EntryIndex As Long, ByRef Info As TiffTagInfo, ByRef Header As TiffHeaderInfo) As Long
Public Declare Function OpenTIFF Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal Path As String) As Long
Public Declare Function CloseTIFF Lib "TAGLENS.dll" (ByVal Reserved As Long) As Long
Public Declare Function GetIFDCount Lib "TAGLENS.dll" (ByVal Reserved As Long) As Long
Public Declare Function GetTIFFWidth_Height_And_Resolution Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal Path As String, ByVal IfdLimit As Long, ByRef Width As Long, ByRef Height As Long, ByRef XResolution As Long, ByRef YResolution As Long) As Long
Public Declare Function FixStripByteCounts Lib "TAGLENS.dll" (ByVal Reserved As Long, ByVal Path As String, ByVal FileLength As Long) As Long
#End If

' The text of an entry, up to its first NUL character.
Public Function TagText(Info As TiffTagInfo) As String
    Dim P As Long
    P = InStr(Info.Text, vbNullChar)
    If P > 0 Then TagText = Left$(Info.Text, P - 1) Else TagText = Info.Text
End Function

' Lists every entry of a file in the Immediate window (Debug.Print), each
' IFD read through a header record that names the IFD before it, so that
' every GetTag walks one link of the chain at most.
Public Sub ListFile(ByVal Path As String)
    Dim Header As TiffHeaderInfo, Here As TiffHeaderInfo
    Dim Info As TiffTagInfo
    Dim Ifds As Long, Ifd As Long, Entry As Long, Status As Long
    Dim HereIsThePreviousIfd As Boolean

    If OpenTIFF(0, Path) <> ResultOk Then Debug.Print Path & ": cannot open": Exit Sub
    If GetHeader(0, Header) <> ResultOk Then
        Debug.Print Path & ": not a little-endian TIFF file"
        CloseTIFF 0
        Exit Sub
    End If
    Ifds = GetIFDCount(0)
    Here = Header
    For Ifd = 1 To Ifds
        ' After an IFD without entries, whose offset no entry reported, the
        ' walk starts from the file's header.
        If Ifd = 1 Then
            Status = GetTag(0, 1, 1, Info, Header)
        ElseIf HereIsThePreviousIfd Then
            Status = GetTag(0, 2, 1, Info, Here)
        Else
            Status = GetTag(0, Ifd, 1, Info, Header)
        End If
        HereIsThePreviousIfd = (Status = ResultOk)
        If HereIsThePreviousIfd Then
            Here.FirstIfdOffset = Info.IfdOffset
            Here.FirstIfdEntryCount = Info.IfdEntryCount
            Entry = 1
            Do
                Debug.Print "IFD " & Ifd & " entry " & Entry & ": tag " & Info.Tag & " type " & Info.FieldType & _
                    " count " & Info.Count & " text " & TagText(Info)
                If Entry >= Here.FirstIfdEntryCount Then Exit Do
                Entry = Entry + 1
                If GetTag(0, 1, Entry, Info, Here) <> ResultOk Then Exit Do
            Loop
        End If
    Next Ifd
    CloseTIFF 0
End Sub
