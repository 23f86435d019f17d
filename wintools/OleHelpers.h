// OLE helpers: a compound file in memory, the file name and title of a
// path, the bitmap inside a metafile picture, a storage in the OLE 1
// stream form, FORMATETC filling, the OBJECTDESCRIPTOR block of an object
// on the clipboard and an interface query. A failed precondition is
// asserted and raised as CQBXException unless said otherwise. Any thread
// that may use the objects given.
#pragma once

#include "platform/com/ole.h"
#include "platform/gdi/gdi.h"
#include "platform/storage/storage.h"
#include "platform/ui/oledata.h"
#include "wintools/DIB.h"

// A new compound file on lock bytes over global memory (freed with them);
// the caller releases both. A failure raises COleException.
void GetFlatStg(IStorage** storage, ILockBytes** lockBytes);

// The path's part after its last '\', '/' or ':'. With a buffer: copied,
// cut to size, and 0; without: its length plus 1.
UINT QbxGetFileName(const char* path, char* buffer, UINT size);
// The shell's title of the file, else QbxGetFileName.
UINT QbxGetFileTitle(const char* path, char* buffer, UINT size);

// The first device-independent bitmap the metafile draws; true when the
// bitmap then holds one.
bool OleUIMetafilePictExtract(CDIBitmap& bitmap, const METAFILEPICT* picture);

// The storage in the OLE 1 stream form written to the stream; the bytes
// written, 0 on failure.
DWORD SaveOleStorageToStream(IStorage* storage, IStream* stream);

// With no FORMATETC and a format: fill filled for the format (content,
// every medium) and answers it; else answers formatEtc.
FORMATETC* _QbxFillFormatEtc(FORMATETC* formatEtc, CLIPFORMAT format, FORMATETC* fill);

// The OBJECTDESCRIPTOR block of the object (the caller frees it); null when
// it cannot be allocated. sourceOfCopy and extent may be null.
HGLOBAL _QbxOleGetObjectDescriptorData(IOleObject* object, const char* sourceOfCopy, DWORD drawAspect,
                                       POINT point, const SIZE* extent);

// The interface with a reference, or null when the object does not offer it.
void* _QbxQueryInterface(IUnknown* object, REFIID iid);
