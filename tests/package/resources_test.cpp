// The player's embedded manifest and version resource, read back from the
// built tolvik.exe.
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include <gtest/gtest.h>

#include <msxml2.h>

#include <string>
#include <vector>

#if defined(__MINGW32__)
// mingw's msxml2.h gives these no __uuidof; the ids are the platform's.
__CRT_UUID_DECL(IXMLDOMDocument2, 0x2933bf95, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMNode, 0x2933bf80, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMParseError, 0x3efaa426, 0x272f, 0x11d2, 0x83, 0x6f, 0x00, 0x00, 0xf8, 0x7a, 0x77, 0x82)
#endif
// Names of their own: MSVC's comdef.h may define the usual ...Ptr names.
typedef _com_ptr_t<_com_IIID<IXMLDOMDocument2, &__uuidof(IXMLDOMDocument2)>> dom_document_ptr;
// The interface id comes in through __uuidof, so under MinGW the declarations above have to stand
// before these typedefs. The pointers release what they hold when they go out of scope.
typedef _com_ptr_t<_com_IIID<IXMLDOMNode, &__uuidof(IXMLDOMNode)>> dom_node_ptr;
typedef _com_ptr_t<_com_IIID<IXMLDOMParseError, &__uuidof(IXMLDOMParseError)>> dom_parse_error_ptr;

namespace {

// {88d96a05-f192-11d4-a65f-0040963251e5}
const CLSID dom_document_60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};

// Copies char by char with no code page, which is right for ASCII only; it serves the version
// macro.
std::wstring widen(const char* text) { return std::wstring(text, text + strlen(text)); }

std::wstring from_utf8(const std::string& text)
{
    // The size is given, so the count has no terminator in it. For empty text the call fails and
    // gives 0, and the result stays empty.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
    return result;
}

// For comparisons and failure messages: each UTF-16 unit from 0x80 up becomes one '?'.
std::string narrow(const std::wstring& text)
{
    std::string result;
    for (wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

std::wstring player_path()
{
    const char* path = TOLVIK_PLAYER_EXE;
    std::wstring result;
    // A Unix path when cross-built: Wine shows the Unix root as drive Z:.
    if (path[0] == '/') result = L"Z:";
    // Turns the slashes round: /build/tolvik.exe becomes Z:\build\tolvik.exe, while a path that
    // begins with a drive letter keeps its drive.
    for (const char* c = path; *c; ++c) result += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return result;
}

// The manifest's text, as the loader would read it: resource 1 of type 24.
std::string manifest_text()
{
    // Mapped as data: no code of the program runs and its imports are not resolved, yet the
    // resource functions accept the handle.
    HMODULE module = ::LoadLibraryExW(player_path().c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(nullptr, module) << "cannot open " << TOLVIK_PLAYER_EXE << ": " << ::GetLastError();
    // ASSERT_NE returns without a value and would not compile in a function that returns a string,
    // so the failed check is followed by a return by hand.
    if (module == nullptr) return std::string();
    utility::scope_guard free_module(::FreeLibrary, module);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    EXPECT_NE(nullptr, found) << "tolvik.exe has no manifest";
    if (found == nullptr) return std::string();
    HGLOBAL loaded = ::LoadResource(module, found);
    const char* bytes = static_cast<const char*>(::LockResource(loaded));
    if (bytes == nullptr) return std::string();
    // The resource need not end in a terminator, so its size bounds the copy. The string is built
    // before the guard unloads the module the bytes lie in.
    return std::string(bytes, ::SizeofResource(module, found));
}

// Must be declared before the COM pointers of a test: locals die in reverse order, so the pointers
// are released before CoUninitialize runs.
class com_scope {
public:
    com_scope() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~com_scope() { ::CoUninitialize(); }
};

// The text of the one node an XPath expression selects; "(none)" for none.
std::wstring selected_text(dom_document_ptr document, const wchar_t* path)
{
    dom_node_ptr node;
    // When nothing matches, the call gives S_FALSE and a null node, which a FAILED check would let
    // through.
    if (document->selectSingleNode(_bstr_t(path), &node) != S_OK || !node) return L"(none)";
    BSTR text = nullptr;
    if (FAILED(node->get_text(&text))) return L"(none)";
    // The false hands the BSTR over without a copy, and the wrapper frees it once.
    const _bstr_t owned(text, false);
    return std::wstring(static_cast<const wchar_t*>(owned), owned.length());
}

TEST(player_manifest, is_well_formed_and_declares_what_the_player_needs)
{
    const std::string text = manifest_text();
    ASSERT_FALSE(text.empty());
    com_scope com;
    dom_document_ptr document;
    ASSERT_EQ(S_OK, document.CreateInstance(dom_document_60, nullptr, CLSCTX_INPROC_SERVER));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->put_async(VARIANT_FALSE);
    // loadXML takes UTF-16, so the resource's bytes are decoded first. Whether the text parsed is
    // read from the flag, not from the result code.
    document->loadXML(_bstr_t(from_utf8(text).c_str()), &loaded);
    if (loaded != VARIANT_TRUE) {
        dom_parse_error_ptr error;
        document->get_parseError(&error);
        BSTR reason = nullptr;
        if (error) error->get_reason(&reason);
        // The reason stays null if no error object came back; the wrapper accepts that, and the
        // message tests the raw pointer before it reads the text.
        const _bstr_t owned(reason, false);
        FAIL() << "the manifest is not well-formed XML: " << (reason ? narrow(static_cast<const wchar_t*>(owned)) : "");
    }
    // In XPath 1.0 an unprefixed element name matches only elements in no namespace, so each step
    // below needs a prefix. The prefixes are this test's own; only the URIs have to agree with the
    // manifest.
    document->setProperty(_bstr_t(L"SelectionNamespaces"),
                          _variant_t(L"xmlns:a='urn:schemas-microsoft-com:asm.v1' "
                                     L"xmlns:c='urn:schemas-microsoft-com:compatibility.v1' "
                                     L"xmlns:v3='urn:schemas-microsoft-com:asm.v3' "
                                     L"xmlns:s05='http://schemas.microsoft.com/SMI/2005/WindowsSettings' "
                                     L"xmlns:s16='http://schemas.microsoft.com/SMI/2016/WindowsSettings'"));
    const std::wstring settings = L"/a:assembly/v3:application/v3:windowsSettings/";
    const std::wstring controls =
        L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity[@name='Microsoft.Windows.Common-Controls']/";
    struct declaration {
        std::wstring path;
        std::wstring value;
    };
    // An assembly version has four parts, so a project version of 1.2.3 is expected as 1.2.3.0.
    const declaration declarations[] = {
        {L"/a:assembly/a:assemblyIdentity/@name", L"tolvik"},
        {L"/a:assembly/a:assemblyIdentity/@version", widen(TOLVIK_PROJECT_VERSION) + L".0"},
        {L"/a:assembly/a:assemblyIdentity/@processorArchitecture", L"amd64"},
        // Per-monitor v2, and per-monitor where v2 is unknown; dpiAware for
        // systems before dpiAwareness.
        {settings + L"s16:dpiAwareness", L"PerMonitorV2, PerMonitor"},
        {settings + L"s05:dpiAware", L"true/pm"},
        {settings + L"s16:longPathAware", L"true"},
        {controls + L"@version", L"6.0.0.0"},
        {controls + L"@publicKeyToken", L"6595b64144ccf1df"},
        {controls + L"@processorArchitecture", L"*"},
        {controls + L"@type", L"win32"},
        // Windows 10 and 11 share this id.
        {L"/a:assembly/c:compatibility/c:application/c:supportedOS/@Id", L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
    };
    // A missing node reads as "(none)" and fails as a mismatch under its path, and the
    // declarations after it are still checked.
    for (const declaration& d : declarations)
        EXPECT_EQ(narrow(d.value), narrow(selected_text(document, d.path.c_str()))) << narrow(d.path);
}

// One string of the version resource's first translation.
std::wstring version_string(const std::vector<BYTE>& block, const wchar_t* name)
{
    // Laid over the resource's own bytes, so the order and width of the two words must stay as
    // they are.
    struct translation {
        WORD language;
        WORD code_page;
    };
    translation* translations = nullptr;
    UINT size = 0;
    // The size is in bytes here; less than one whole pair means there is no translation to read.
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(translation))
        return L"(no translation)";
    wchar_t path[128];
    // Both numbers go in as four hex digits: language 0x0409 with code page 0x04b0 asks for
    // \StringFileInfo\040904b0\FileVersion.
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].code_page, name);
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &size) || value == nullptr)
        return L"(none)";
    // For a string the size counts characters, the terminator among them; it is cut off so that
    // the result compares equal to plain text.
    return std::wstring(value, size > 0 && value[size - 1] == L'\0' ? size - 1 : size);
}

TEST(player_version, is_the_project_version_with_the_program_names)
{
    const std::wstring path = player_path();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(0u, size) << "tolvik.exe has no version resource: " << ::GetLastError();
    // The queries below give pointers into this block, so it has to outlive them.
    std::vector<BYTE> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    ASSERT_GE(fixed_size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(0xfeef04bdu, fixed->dwSignature);
    // MAKELONG takes the low word first: version 1.2.3 gives 0x00010002 here and 0x00030000 below,
    // the fourth part being 0.
    const DWORD most = MAKELONG(TOLVIK_PROJECT_VERSION_MINOR, TOLVIK_PROJECT_VERSION_MAJOR);
    const DWORD least = MAKELONG(0, TOLVIK_PROJECT_VERSION_PATCH);
    EXPECT_EQ(most, fixed->dwFileVersionMS);
    EXPECT_EQ(least, fixed->dwFileVersionLS);
    EXPECT_EQ(most, fixed->dwProductVersionMS);
    EXPECT_EQ(least, fixed->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);

    struct text_case {
        const wchar_t* name;
        std::wstring value;
    };
    // The strings carry the version as the project writes it, without the fourth part the manifest
    // has.
    const std::wstring version = widen(TOLVIK_PROJECT_VERSION);
    const text_case texts[] = {
        {L"FileDescription", L"tolvik video player"},
        {L"ProductName", L"tolvik"},
        {L"OriginalFilename", L"tolvik.exe"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
    };
    for (const text_case& t : texts) EXPECT_EQ(narrow(t.value), narrow(version_string(block, t.name))) << narrow(t.name);
    // A backward search from position 0 can match only at the start, so the rest of the notice is
    // left free.
    EXPECT_EQ(0u, version_string(block, L"LegalCopyright").rfind(L"Copyright", 0))
        << narrow(version_string(block, L"LegalCopyright"));
}

} // namespace
