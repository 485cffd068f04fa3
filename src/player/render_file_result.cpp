/*
 * Sorts RenderFile's result into three kinds: plain success, which is silent; five general
 * failures, which are also silent but return true; and the rest, which get one line and return
 * false.
 */
#include "player/render_file_result.h"

bool trace_render_file_result(std::ostream& out, HRESULT result)
{
    const char* text = nullptr;
    // HRESULT is signed, so failures are negative; the cast lets them match the unsigned labels,
    // as with E_FAIL, which is -2147467259 and 0x80004005.
    switch (static_cast<unsigned long>(result)) {
    case 0x00000000: return false;
    case 0x80004003:
    case 0x80004004:
    case 0x80004005:
    case 0x8007000E:
    case 0x80070057: return true;
    case 0x0004022D: text = "Success: The Filter Graph Manager modified the filter name to avoid duplication."; break;
    case 0x00040242: text = "Partial success: Some of the streams in this movie are in an unsupported format."; break;
    case 0x00040257: text = "Partial success: The video was not rendered."; break;
    case 0x00040258: text = "Partial success: The audio was not rendered."; break;
    // From here on even failures return false: they are traced without ending the build.
    case 0x80040216: text = "Failure: An object or name was not found."; break;
    case 0x80040217: text = "Failure: No combination of intermediate filters could be found to make the connection."; break;
    case 0x80040218: text = "Failure: No combination of filters could be found to render the stream."; break;
    case 0x8004022E: text = "Failure: A time-out has expired."; break;
    case 0x8004022F: text = "Failure: The file format is invalid."; break;
    case 0x80040240: text = "Failure: The media type of this file is not recognized."; break;
    case 0x80040241: text = "Failure: The source filter for this file could not be loaded."; break;
    case 0x80040265: text = "Failure: Cannot play back the file: the format is not supported."; break;
    default:
        // The base is put back to decimal at once, because it stays with the stream and would
        // change numbers written later.
        out << "Unknown error: " << std::hex << static_cast<long>(result) << std::dec << std::endl;
        return false;
    }
    out << text << std::endl;
    return false;
}
