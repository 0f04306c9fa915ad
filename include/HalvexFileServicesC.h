// HalvexFileServicesC.h: the services of HalvexFileServices.h for C, and for
// every language that can call C (C# through P/Invoke, Python through ctypes,
// Rust, programs built with MSVC).
//
// A C99 header. It is one thin layer over the C++ services, exported from the
// same library: each function below calls the service it names and passes
// its answer on unchanged. Use it where the C++ classes cannot be used: a
// caller built with another compiler or C runtime than the library, or one
// written in another language.
//
// Conventions, the same for every function:
//
//   Results. Every function but hfs_free, hfs_list_free, hfs_list_count and
//   hfs_version returns an hfs_result, a signed 32-bit result code: negative
//   on failure, HFS_S_OK on success, HFS_S_FALSE for a success with a
//   negative answer. It is the C++ service's own code, with two more of the
//   layer itself: HFS_E_POINTER when a required pointer is NULL (the service
//   is then not called) and HFS_E_OUTOFMEMORY when memory runs out.
//
//   Text in: a pointer and a length in bytes, UTF-8. The length HFS_NTS means
//   the text ends at its first NUL. NULL with the length 0 or HFS_NTS is the
//   empty text; NULL with another length is HFS_E_POINTER. A NUL within the
//   given length belongs to the text: a path that holds one is refused by the
//   service, never cut short.
//
//   Text out: a char ** and a size_t * (the length pointer may be NULL). The
//   text pointer must not be NULL; it is set to NULL on entry. Once the
//   service has run, it holds a NUL-terminated copy of what the service left
//   in that output (the empty text when it left nothing), whatever the result,
//   so a message that comes with a failure is not lost. The copy belongs to
//   the caller, who frees it with hfs_free, never with free() of their own
//   runtime. It stays NULL only on HFS_E_POINTER or HFS_E_OUTOFMEMORY.
//
//   Names from the file system come back byte for byte: a file name that is
//   not valid UTF-8 (possible on Linux) comes out as the bytes it has, and
//   given back in, names the same file.
//
//   Truth values: int, 1 for true and 0 for false. Truth outputs must not be
//   NULL; they are set to 0 on entry.
//
//   Lists: an hfs_list is an opaque handle on a list of texts, indexed from 0.
//   A list the library hands out, or one made with hfs_list_create, is freed
//   with hfs_list_free. A list handle is used by one thread at a time; every
//   other function may be called from any thread.
//
//   Nothing here throws, logs or keeps state between calls.
//
// Adding a service: hfs_ and the C++ name in lower case with underscores
// (GetFileExtension: hfs_get_file_extension), its inputs first and then its
// outputs, in the C++ order, each text as the pair above. Its comment opens
// by naming the C++ service ("C++: Class::Service"), the .def file lists it,
// and a check compares both headers' services.
#ifndef HALVEX_FILE_SERVICES_C_H
#define HALVEX_FILE_SERVICES_C_H

#include <stddef.h>
#include <stdint.h>

#include "HalvexFileServicesExport.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t hfs_result;  // A result code: negative on failure.

#define HFS_S_OK ((hfs_result)0)                     // Success.
#define HFS_S_FALSE ((hfs_result)1)                  // Success with a negative answer.
#define HFS_E_FAIL ((hfs_result)0x80004005u)         // Failure, or the service's refusal.
#define HFS_E_POINTER ((hfs_result)0x80004003u)      // A required pointer is NULL.
#define HFS_E_INVALIDARG ((hfs_result)0x80070057u)   // The service refused an argument.
#define HFS_E_OUTOFMEMORY ((hfs_result)0x8007000Eu)  // Memory ran out.
#define HFS_SUCCEEDED(r) ((hfs_result)(r) >= 0)      // Whether r is a success.
#define HFS_FAILED(r) ((hfs_result)(r) < 0)          // Whether r is a failure.

#define HFS_NTS ((size_t)-1)  // The length of a text that ends at its first NUL.

typedef struct hfs_list hfs_list;  // A list of texts, opaque; see the conventions above.

// ---- Memory, lists, version -------------------------------------------

// Frees a text or buffer this library handed out; NULL is ignored.
HFS_API void hfs_free(void* memory);

// The library's version, "MAJOR.MINOR.PATCH"; static, never freed.
HFS_API const char* hfs_version(void);

// A new empty list in *list (NULL on failure).
HFS_API hfs_result hfs_list_create(hfs_list** list);

// Appends a copy of the text to the list.
HFS_API hfs_result hfs_list_append(hfs_list* list, const char* text, size_t text_size);

// The number of texts in the list; 0 for NULL.
HFS_API int32_t hfs_list_count(const hfs_list* list);

// The text at index (0 to count - 1) in *text, its length in *text_size
// (may be NULL). The text belongs to the list and lasts as long as the list.
// HFS_E_INVALIDARG for an index outside the list (*text is then NULL).
HFS_API hfs_result hfs_list_get(const hfs_list* list, int32_t index, const char** text,
                                size_t* text_size);

// Frees the list and its texts; NULL is ignored.
HFS_API void hfs_list_free(hfs_list* list);

// ---- Paths as text -----------------------------------------------------

// C++: HalvexFileServices::SplitFolderAndFileName
// The folder and file-name parts of path, split at its last separator (the
// slash or the backslash). Always HFS_S_OK.
//   "/srv/data/plan.txt" => "/srv/data", "plan.txt"
HFS_API hfs_result hfs_split_folder_and_file_name(const char* path, size_t path_size, char** folder,
                                                  size_t* folder_size, char** file_name,
                                                  size_t* file_name_size);

// C++: HalvexFileServices::CreateFullPath
// file_name joined onto folder with the native separator; the join's result.
//   "/srv/data", "plan.txt" => "/srv/data/plan.txt" (Windows: "C:\d", "a" => "C:\d\a")
HFS_API hfs_result hfs_create_full_path(const char* folder, size_t folder_size,
                                        const char* file_name, size_t file_name_size,
                                        char** full_path, size_t* full_path_size);

// ---- Names and extensions (text only, no disk) --------------------------

// C++: HalvexFileServices::XEBCheckSpecialChar
// HFS_E_FAIL when brief_name holds one of \ / : * ? " | < > , ! ; @, else HFS_S_OK.
//   "plan" => HFS_S_OK;  "a:b" => HFS_E_FAIL
HFS_API hfs_result hfs_check_special_char(const char* brief_name, size_t brief_name_size);

// C++: HalvexFileServices::XEBRemoveSpecialChar
// brief_name without those characters and without its outer spaces:
// HFS_S_OK when that changed it, HFS_S_FALSE when there was nothing to
// remove. An empty brief_name gives HFS_S_OK and the empty text.
//   " a:b " => HFS_S_OK, "ab";  "plan" => HFS_S_FALSE, "plan"
HFS_API hfs_result hfs_remove_special_char(const char* brief_name, size_t brief_name_size,
                                           char** cleaned_name, size_t* cleaned_name_size);

// C++: HalvexFileServices::CheckFilePathLength
// Whether folder\file_name.extension keeps to 259 characters (UTF-16 units;
// the backslash and the dot count unless folder and extension bring them):
// HFS_S_OK when it does (shortened_name empty), HFS_S_FALSE with the
// shortened file name when file_name had to be cut, HFS_E_FAIL when no name
// at all would fit.
//   "C:\d", "plan", "txt" => HFS_S_OK
HFS_API hfs_result hfs_check_file_path_length(const char* folder, size_t folder_size,
                                              const char* file_name, size_t file_name_size,
                                              const char* extension, size_t extension_size,
                                              char** shortened_name, size_t* shortened_name_size);

// C++: HalvexFileServices::ValidateFormat
// brief_name completed with extension (appended as given, unless it already
// stands in the name): HFS_S_OK. HFS_E_INVALIDARG with message_key
// "InvalidBriefName" (empty name, or the name is the extension) or
// "InvalidBriefName_SpecialChar"; HFS_E_INVALIDARG with an empty key for an
// empty extension.
//   "part", ".prt" => HFS_S_OK, "part.prt", "";  "a?", ".prt" => HFS_E_INVALIDARG,
//   "a?.prt", "InvalidBriefName_SpecialChar"
HFS_API hfs_result hfs_validate_format(const char* brief_name, size_t brief_name_size,
                                       const char* extension, size_t extension_size,
                                       char** completed_name, size_t* completed_name_size,
                                       char** message_key, size_t* message_key_size);

// C++: HalvexFileServices::FormatCorrespondingWithFileExtension
// *corresponds is 1 when the format text names path's extension, case aside.
//   "Text (*.txt)", "notes.TXT" => 1;  "Text (*.txt)", "a.prt" => 0
HFS_API hfs_result hfs_format_corresponding_with_file_extension(const char* format,
                                                                size_t format_size,
                                                                const char* path, size_t path_size,
                                                                int* corresponds);

// C++: HalvexFileServices::GetFileExtension
// path's extension; with_version 1 adds the version suffix, any other value
// does not. Empty when there is none.
//   "model.prt.3", 0 => "prt";  "model.prt.3", 1 => "prt.3";  "README", 1 => ""
HFS_API hfs_result hfs_get_file_extension(const char* path, size_t path_size, int with_version,
                                          char** extension, size_t* extension_size);

// C++: HalvexFileServices::GetFileGenericExtension
// path's extension with its version suffix as one star.
//   "model.prt.3" => "prt.*";  "notes.txt" => "txt"
HFS_API hfs_result hfs_get_file_generic_extension(const char* path, size_t path_size,
                                                  char** extension, size_t* extension_size);

// C++: HalvexFileServices::GetFileName
// path's file name; with_extension 0 cuts it at its first dot.
//   "/d/my.model.txt", 1 => "my.model.txt";  "/d/my.model.txt", 0 => "my"
HFS_API hfs_result hfs_get_file_name(const char* path, size_t path_size, int with_extension,
                                     char** file_name, size_t* file_name_size);

// ---- Files and folders on disk -----------------------------------------

// C++: HalvexFileServices::IsFileAlreadyExist
// *exists is 1 when folder joined with file_name names an existing file (a
// folder is not a file). Always HFS_S_OK unless a pointer is NULL.
HFS_API hfs_result hfs_is_file_already_exist(const char* folder, size_t folder_size,
                                             const char* file_name, size_t file_name_size,
                                             int* exists);

// C++: HalvexFileServices::IsFileAlreadyExist
// The same for a full path; the empty path is no file.
HFS_API hfs_result hfs_is_file_already_exist_at(const char* full_path, size_t full_path_size,
                                                int* exists);

// C++: HalvexFileServices::IsFileReadOnly
// *read_only is 1 when the file exists, may be read and may not be written.
HFS_API hfs_result hfs_is_file_read_only(const char* folder, size_t folder_size,
                                         const char* file_name, size_t file_name_size,
                                         int* read_only);

// C++: HalvexFileServices::GetFileSize
// The file's size in whole KiB (cut, not rounded); HFS_E_INVALIDARG for the
// empty path, the status query's code when it fails (*size_kib is then 0).
//   a file of 4095 bytes => 3.0
HFS_API hfs_result hfs_get_file_size(const char* path, size_t path_size, double* size_kib);

// C++: HalvexFileServices::GetFileDateOfCreation
// The file's creation date in local time as "MM/DD/YY HH:MM"; HFS_E_INVALIDARG
// for the empty path, the status query's code when it fails.
//   => "03/14/24 09:26"
HFS_API hfs_result hfs_get_file_date_of_creation(const char* path, size_t path_size, char** date,
                                                 size_t* date_size);

// C++: HalvexFileServices::IsFullFilePathAvailable
// HFS_E_FAIL when full_path lacks a folder or a file-name part; otherwise
// HFS_S_OK and *exists tells whether it names an existing file.
HFS_API hfs_result hfs_is_full_file_path_available(const char* full_path, size_t full_path_size,
                                                   int* exists);

// C++: HalvexFileServices::IsPathAvailable
// *available is 1 when path (a file or folder of more than one character)
// may be read; the result is the access query's.
HFS_API hfs_result hfs_is_path_available(const char* path, size_t path_size, int* available);

// C++: HalvexFileServices::ValidateFileAccess
// Whether a new file file_name may be written in folder: HFS_S_OK when no
// such file exists; HFS_E_FAIL when one does; a read-only one also fills
// message with the catalogue's text (HFS_E_INVALIDARG if it then vanished).
//   existing read-only "a.txt" => HFS_E_FAIL,
//   "You do not have the rights to overwrite this file."
HFS_API hfs_result hfs_validate_file_access(const char* folder, size_t folder_size,
                                            const char* file_name, size_t file_name_size,
                                            char** message, size_t* message_size);

// C++: HalvexFileServices::GetFileNames
// The names of folder's entries without "." and "..", in the order the
// system gives them, in a new list in *names (free it with hfs_list_free).
// extensions (may be NULL: no filter) keeps only the entries whose extension,
// version suffix looked through, is one of its texts, case counting.
// HFS_S_FALSE for no name; the opening's code when the folder cannot be read
// (*names is then an empty list).
//   folder with a.prt.1, b.txt, sub; extensions {"prt"} => HFS_S_OK, {"a.prt.1"}
HFS_API hfs_result hfs_get_file_names(const char* folder, size_t folder_size,
                                      const hfs_list* extensions, hfs_list** names);

// C++: HalvexFileServices::TestFolders
// Creates every missing folder of folder's chain; HFS_S_OK when the folder
// exists or was made, HFS_E_FAIL otherwise.
//   "/tmp/w/a/b/c" => HFS_S_OK, and /tmp/w/a/b/c exists
HFS_API hfs_result hfs_test_folders(const char* folder, size_t folder_size);

// C++: HalvexFileServices::CreateTemporaryFolder
// Makes the folder name (with unique non-zero: name, "_" and a new
// identifier) in the temporary directory, private to the user: its full path
// and its own name. HFS_E_INVALIDARG for an empty name or one that leads
// out of the temporary directory ("..", absolute).
//   "work", 0 => HFS_S_OK, "/tmp/work", "work"
HFS_API hfs_result hfs_create_temporary_folder(const char* name, size_t name_size, int unique,
                                               char** full_path, size_t* full_path_size,
                                               char** folder_name, size_t* folder_name_size);

// C++: HalvexFileServices::CreateUniqueTemporaryFolder
// hfs_create_temporary_folder with unique 1.
//   "work" => HFS_S_OK, "/tmp/work_1b4e28ba-2fa1-4d2b-883f-0016d3cca427", "work_1b4e..."
HFS_API hfs_result hfs_create_unique_temporary_folder(const char* name, size_t name_size,
                                                      char** full_path, size_t* full_path_size,
                                                      char** folder_name, size_t* folder_name_size);

// C++: HalvexFileServices::DeleteTemporaryFolder
// Removes path with all its content, never following a link; HFS_E_FAIL
// unless path lies strictly inside the temporary directory.
//   "/tmp/work" => HFS_S_OK;  "/tmp/../home/u" => HFS_E_FAIL
HFS_API hfs_result hfs_delete_temporary_folder(const char* path, size_t path_size);

// ---- Logical directory names (DLNames) ---------------------------------

// C++: HalvexMorlaDLNameServices::CheckIfDLNameExists
// *exists is 1 when the registry lists a DLName equal to name (case counts).
//   DATA, DOCS registered: "DOCS" => 1;  "TEMP" => 0
HFS_API hfs_result hfs_check_if_dlname_exists(const char* name, size_t name_size, int* exists);

// C++: HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus
// *active is 1 unless the DLName activation setting is 1; HFS_E_FAIL (and 0)
// when the settings component cannot be made.
HFS_API hfs_result hfs_get_dlname_setting_activation_status(int* active);

// C++: HalvexMorlaDLNameServices::GetDLNames
// Appends the registered DLNames that begin with prefix to dlnames, which
// must be a list (it is not emptied first). prefix NULL hands the registry
// no string: every DLName. HFS_E_FAIL when the registry's call does not
// answer HFS_S_OK or dlnames is empty afterwards.
//   DATA, DOCS, DATA2 registered: "DA" => DATA, DATA2 appended, HFS_S_OK
HFS_API hfs_result hfs_get_dlnames(const char* prefix, size_t prefix_size, hfs_list* dlnames);

// C++: HalvexMorlaDLNameServices::GetExistingDLNameforFilePath
// The first DLName, in registry order, whose real folder is real_path
// exactly; the empty text when none is (the result is then that of
// resolving the last DLName). HFS_E_INVALIDARG for the empty path.
//   DOCS=/docs: "/docs" => "DOCS";  "/docs/" => ""
HFS_API hfs_result hfs_get_existing_dlname_for_file_path(const char* real_path,
                                                         size_t real_path_size, char** dlname,
                                                         size_t* dlname_size);

// C++: HalvexMorlaDLNameServices::GetRealNameIfDLName
// The real folder of the last registered DLName (in registry order) that
// occurs in text after its first character: HFS_S_OK; HFS_S_FALSE and the
// empty text when none does.
//   DATA=/work/data: "XEBDLN://DATA/plan.txt" => "/work/data";  "DATA/x" => HFS_S_FALSE
HFS_API hfs_result hfs_get_real_name_if_dlname(const char* text, size_t text_size,
                                               char** real_folder, size_t* real_folder_size);

// C++: HalvexMorlaDLNameServices::GetRealPathfromDLName
// The real path of a DLName path; the empty text when the registry cannot
// translate it. HFS_E_INVALIDARG for the empty path; HFS_E_FAIL when it names
// a file but has no folder part or file name to translate.
//   DATA=/work/data: "DATA/plans/plan.txt" => "/work/data/plans/plan.txt"
HFS_API hfs_result hfs_get_real_path_from_dlname(const char* dlname_path, size_t dlname_path_size,
                                                 char** real_path, size_t* real_path_size);

// C++: HalvexMorlaDLNameServices::SetDLNameForPath
// Registers dlname for folder in the running process: HFS_S_OK, HFS_S_FALSE
// when it had that folder already, HFS_E_FAIL when either is empty,
// HFS_E_INVALIDARG for a name holding a separator, colon, '=' or white
// space, or a folder that is not absolute.
HFS_API hfs_result hfs_set_dlname_for_path(const char* dlname, size_t dlname_size,
                                           const char* folder, size_t folder_size);

// C++: HalvexMorlaDLNameServices::SetReportLocationDLName
// Registers the folder named by the variable XEBReport as
// "DLNameReportLocation" and gives that name back (the empty text when the
// registration failed). HFS_E_FAIL when XEBReport is unset or empty.
HFS_API hfs_result hfs_set_report_location_dlname(char** dlname, size_t* dlname_size);

// ---- Exchange preferences ------------------------------------------------

// C++: HalvexPreferenceFileServices::ReadPreferenceFile
// The list of mode (1: exchange spaces, 2: team-work spaces) from the
// preference store, in a new list in *folders (free it with hfs_list_free),
// and the export folder. The count read's result (HFS_S_OK) when a count
// above 0 is stored, an entry the store does not hold coming back empty;
// HFS_E_FAIL for another mode, no store, or no list saved (*folders is then
// an empty list and export_folder the empty text).
//   after saving {"a", "b"} and "/x" in mode 1 => HFS_S_OK, {"a", "b"}, "/x"
HFS_API hfs_result hfs_read_preference_file(int32_t mode, hfs_list** folders, char** export_folder,
                                            size_t* export_folder_size);

// C++: HalvexPreferenceFileServices::SaveToPreferenceFile
// Saves folders as the list of mode with its count and export_folder as the
// export folder of both lists (for any other mode, the folder alone), in one
// commit. HFS_E_FAIL, writing nothing, for an empty list or no store;
// otherwise HFS_S_OK, even when the store did not keep the values (read them
// back to know). NULL folders is HFS_E_POINTER.
//   mode 1, {"a", "b"}, "/x" => HFS_S_OK
HFS_API hfs_result hfs_save_to_preference_file(int32_t mode, const hfs_list* folders,
                                               const char* export_folder,
                                               size_t export_folder_size);

// ---- Message bus --------------------------------------------------------

// C++: HalvexFileServices::StreamString
// Writes into the buffer of a new bus message, in this order: the integer 2,
// the byte count N of the text's UTF-8 form, those N bytes, then the
// value_count integers of values (their number is not written); the bytes are
// laid out as platform/XEBBBMessage.h describes (a format version byte, then
// each value as a tag byte and its payload, numbers little-endian). *buffer
// (must not be NULL; set to NULL on entry) receives a copy of the finished
// buffer whenever the message's streamer was obtained, failure or not, and
// *buffer_size (may be NULL) its length; free it with hfs_free.
// HFS_E_INVALIDARG for an empty text or more than 2^31 - 1 values;
// HFS_E_OUTOFMEMORY when no message, streamer or text buffer is obtained;
// else the result of the last write made (the first failing write ends the
// writing). values may be NULL when value_count is 0.
//   "abc", {7, -1} => HFS_S_OK, 29 bytes: 01 | 01 02000000 | 01 03000000 |
//                     02 03000000 616263 | 01 07000000 | 01 ffffffff
HFS_API hfs_result hfs_stream_string(const char* text, size_t text_size, const int32_t* values,
                                     size_t value_count, char** buffer, size_t* buffer_size);

#ifdef __cplusplus
}
#endif

#endif  // HALVEX_FILE_SERVICES_C_H
