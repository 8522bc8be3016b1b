#include "print/CairoLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace Larkspur::Print {

namespace {

template <typename F>
bool Find(void* library, const char* name, F& out, std::string& error) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        error = std::string("it has no ") + name;
        return false;
    }
    out = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

bool CairoLibrary::Load(const char* fileName, std::string& error) {
    void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        error = why ? why : std::string("cannot open ") + fileName;
        return false;
    }
    // Kept open for the process's life.
    return Find(library, "cairo_pdf_surface_create", pdf_surface_create, error) &&
           Find(library, "cairo_pdf_surface_set_metadata", pdf_surface_set_metadata, error) &&
           Find(library, "cairo_surface_status", surface_status, error) &&
           Find(library, "cairo_surface_finish", surface_finish, error) &&
           Find(library, "cairo_surface_destroy", surface_destroy, error) &&
           Find(library, "cairo_status_to_string", status_to_string, error) &&
           Find(library, "cairo_create", create, error) && Find(library, "cairo_destroy", destroy, error) &&
           Find(library, "cairo_show_page", show_page, error) &&
           Find(library, "cairo_set_source_rgb", set_source_rgb, error) &&
           Find(library, "cairo_set_line_width", set_line_width, error) &&
           Find(library, "cairo_set_line_join", set_line_join, error) &&
           Find(library, "cairo_select_font_face", select_font_face, error) &&
           Find(library, "cairo_set_font_size", set_font_size, error) &&
           Find(library, "cairo_text_extents", text_extents, error) &&
           Find(library, "cairo_show_text", show_text, error) && Find(library, "cairo_move_to", move_to, error) &&
           Find(library, "cairo_line_to", line_to, error) && Find(library, "cairo_arc", arc, error) &&
           Find(library, "cairo_new_path", new_path, error) &&
           Find(library, "cairo_new_sub_path", new_sub_path, error) &&
           Find(library, "cairo_close_path", close_path, error) && Find(library, "cairo_fill", fill, error) &&
           Find(library, "cairo_fill_preserve", fill_preserve, error) && Find(library, "cairo_stroke", stroke, error);
}

const CairoLibrary* CairoLibrary::Get(std::string* error) {
    static std::once_flag once;
    static CairoLibrary library;
    static bool loaded = false;
    static std::string why;
    std::call_once(once, [] {
        loaded = library.Load(LARKSPUR_CAIRO_FILE, why);
        if (!loaded)
            why = std::string("The library for printing (") + LARKSPUR_CAIRO_FILE + ") is not available: " + why;
    });
    if (!loaded && error) *error = why;
    return loaded ? &library : nullptr;
}

}  // namespace Larkspur::Print
