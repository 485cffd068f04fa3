/*
 * Moves a video renderer's input off a media type whose rows arrive padded and onto one whose rows
 * are laid out as its header describes. The connected pins are found first, then the source's
 * offered types are listed, and only then is the connection broken and each fitting type tried in
 * the source's order. If none connects, the former type is restored, so the picture keeps its
 * padded rows.
 */
#include "player/video_connection.h"

#include "player/filter_pins.h"
#include "player/media_format.h"
#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"

#include <functional>
#include <ostream>
#include <vector>

namespace {

// "YV12 854 x 480", "RGB32 641 x 361": how a type is named in the trace.
void write_type(std::ostream& out, const AM_MEDIA_TYPE& type)
{
    BITMAPINFOHEADER header = {};
    if (!read_bitmap_header(type, header)) {
        out << "video";
        return;
    }
    // The low byte is the first letter: 0x32315659 is written as YV12.
    const DWORD c = header.biCompression;
    // Tested before the compression, since ARGB32 also carries BI_RGB and would be named RGB32.
    if (type.subtype == MEDIASUBTYPE_ARGB32)
        out << "ARGB32";
    else if (c == static_cast<DWORD>(BI_RGB) || c == static_cast<DWORD>(BI_BITFIELDS))
        out << "RGB" << std::dec << header.biBitCount;
    else
        out << static_cast<char>(c & 0xFF) << static_cast<char>((c >> 8) & 0xFF) << static_cast<char>((c >> 16) & 0xFF)
            << static_cast<char>((c >> 24) & 0xFF);
    out << ' ' << std::dec << header.biWidth << " x " << header.biHeight;
}

} // namespace

// The renderer's connected input and the output pin it is connected to.
bool find_connected_input(IBaseFilter* renderer, IPinPtr& input, IPinPtr& source)
{
    bool found = false;
    for_each_pin(renderer, [&](IPin* pin) {
        IPinPtr peer;
        // An unconnected pin fails here, so both outputs stay untouched when no pin is connected.
        if (FAILED(pin->ConnectedTo(&peer))) return false;
        input = pin;
        source = peer;
        return found = true;
    });
    return found;
}

std::vector<media_type_ptr> offered_types(IPin* source)
{
    std::vector<media_type_ptr> types;
    IEnumMediaTypesPtr offered;
    utility::com_check(source->EnumMediaTypes(&offered));
    AM_MEDIA_TYPE* type = nullptr;
    while (offered->Next(1, &type, nullptr) == S_OK) {
        types.emplace_back(type);
        // The list owns the type now.
        type = nullptr;
    }
    return types;
}

void connect_video_with_packed_rows(IFilterGraph2* graph, IBaseFilter* renderer)
{
    IPinPtr input, source;
    if (!find_connected_input(renderer, input, source)) return;
    AM_MEDIA_TYPE connected = {};
    utility::com_check(input->ConnectionMediaType(&connected));
    // Held by reference until return, because the fallback at the end still needs the format
    // block.
    utility::scope_guard free_connected(free_media_type_contents, std::ref(connected));
    if (connected.majortype != MEDIATYPE_Video || sample_row_layout(connected) != row_layout::padded) return;

    const std::vector<media_type_ptr> candidates = offered_types(source);
    // Disconnect releases one pin only, so both ends are done, with the filters stopped.
    utility::com_check(graph->Disconnect(source));
    utility::com_check(graph->Disconnect(input));
    for (const media_type_ptr& type : candidates) {
        if (type->majortype != MEDIATYPE_Video || sample_row_layout(*type) != row_layout::as_described) continue;
        // The renderer refuses some (AYUV under Wine); the pins stay apart then.
        if (FAILED(graph->ConnectDirect(source, input, type.get()))) continue;
        utility::dout << "Video: ";
        write_type(utility::dout, connected);
        utility::dout << " arrives with padded rows; connected as ";
        write_type(utility::dout, *type);
        utility::dout << std::endl;
        return;
    }
    utility::dout << "Video: ";
    write_type(utility::dout, connected);
    utility::dout << " arrives with padded rows, and no other type offered would do" << std::endl;
    // A failure here is raised, as the renderer would be left unconnected.
    utility::com_check(graph->ConnectDirect(source, input, &connected));
}
