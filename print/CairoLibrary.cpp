/*
 * Opens Cairo's shared library at run time and fills a CairoLibrary with pointers to the functions
 * printing needs. Get passes Load to LoadOnce as the loader, with the file name taken from
 * LARKSPUR_CAIRO_FILE; Load opens that file and then looks the functions up one by one. Callers
 * must check Get's result before using a pointer, since a failed load yields a reason instead of a
 * library.
 */
#include "print/CairoLibrary.h"

#include <mutex>

#include "engine/device/LoadedLibrary.h"

namespace Larkspur::Print {

bool CairoLibrary::Load(const char* fileName, std::string& error) {
    Engine::LoadedLibrary library;
    if (!library.Open(fileName, error)) return false;
    // The chain stops at the first name that is not found, leaving the later pointers as they
    // were, null in a fresh object. A function added to the struct needs its own Find here, else
    // its pointer stays null after a load that reports success.
    return library.Find("cairo_pdf_surface_create", pdf_surface_create, error) &&
           library.Find("cairo_pdf_surface_set_metadata", pdf_surface_set_metadata, error) &&
           library.Find("cairo_surface_status", surface_status, error) &&
           library.Find("cairo_surface_finish", surface_finish, error) &&
           library.Find("cairo_surface_destroy", surface_destroy, error) &&
           library.Find("cairo_status_to_string", status_to_string, error) &&
           library.Find("cairo_create", create, error) && library.Find("cairo_destroy", destroy, error) &&
           library.Find("cairo_show_page", show_page, error) &&
           library.Find("cairo_set_source_rgb", set_source_rgb, error) &&
           library.Find("cairo_set_line_width", set_line_width, error) &&
           library.Find("cairo_set_line_join", set_line_join, error) &&
           library.Find("cairo_select_font_face", select_font_face, error) &&
           library.Find("cairo_set_font_size", set_font_size, error) &&
           library.Find("cairo_text_extents", text_extents, error) &&
           library.Find("cairo_show_text", show_text, error) && library.Find("cairo_move_to", move_to, error) &&
           library.Find("cairo_line_to", line_to, error) && library.Find("cairo_arc", arc, error) &&
           library.Find("cairo_new_path", new_path, error) && library.Find("cairo_new_sub_path", new_sub_path, error) &&
           library.Find("cairo_close_path", close_path, error) && library.Find("cairo_fill", fill, error) &&
           library.Find("cairo_fill_preserve", fill_preserve, error) && library.Find("cairo_stroke", stroke, error);
}

Engine::Result<const CairoLibrary*> CairoLibrary::Get() {
    return Engine::LoadOnce<CairoLibrary>([](CairoLibrary& library, std::string& why) {
        const bool loaded = library.Load(LARKSPUR_CAIRO_FILE, why);
        if (!loaded)
            why = std::string("The library for printing (") + LARKSPUR_CAIRO_FILE + ") is not available: " + why;
        return loaded;
    });
}

}  // namespace Larkspur::Print
