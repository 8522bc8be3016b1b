#pragma once
#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

#include "engine/core/Result.h"

namespace Larkspur::Print {

// Cairo, loaded when the first chart is printed rather than when the program starts: a start
// that prints nothing never maps it (nor pixman, the font and image libraries it brings). Loaded
// once, by the file name of the library the program was built against, and kept for the process.
struct CairoLibrary {
    cairo_surface_t* (*pdf_surface_create)(const char* file, double width, double height) = nullptr;
    void (*pdf_surface_set_metadata)(cairo_surface_t* surface, cairo_pdf_metadata_t metadata,
                                     const char* text) = nullptr;
    cairo_status_t (*surface_status)(cairo_surface_t* surface) = nullptr;
    void (*surface_finish)(cairo_surface_t* surface) = nullptr;
    void (*surface_destroy)(cairo_surface_t* surface) = nullptr;
    const char* (*status_to_string)(cairo_status_t status) = nullptr;
    cairo_t* (*create)(cairo_surface_t* target) = nullptr;
    void (*destroy)(cairo_t* cr) = nullptr;
    void (*show_page)(cairo_t* cr) = nullptr;
    void (*set_source_rgb)(cairo_t* cr, double red, double green, double blue) = nullptr;
    void (*set_line_width)(cairo_t* cr, double width) = nullptr;
    void (*set_line_join)(cairo_t* cr, cairo_line_join_t join) = nullptr;
    void (*select_font_face)(cairo_t* cr, const char* family, cairo_font_slant_t slant,
                             cairo_font_weight_t weight) = nullptr;
    void (*set_font_size)(cairo_t* cr, double size) = nullptr;
    void (*text_extents)(cairo_t* cr, const char* text, cairo_text_extents_t* extents) = nullptr;
    void (*show_text)(cairo_t* cr, const char* text) = nullptr;
    void (*move_to)(cairo_t* cr, double x, double y) = nullptr;
    void (*line_to)(cairo_t* cr, double x, double y) = nullptr;
    void (*arc)(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2) = nullptr;
    void (*new_path)(cairo_t* cr) = nullptr;
    void (*new_sub_path)(cairo_t* cr) = nullptr;
    void (*close_path)(cairo_t* cr) = nullptr;
    void (*fill)(cairo_t* cr) = nullptr;
    void (*fill_preserve)(cairo_t* cr) = nullptr;
    void (*stroke)(cairo_t* cr) = nullptr;

    // The process's library, loaded on the first call; or why not
    // (the library that is missing, the function it lacks).
    static Engine::Result<const CairoLibrary*> Get();
    // Loads the library of this file name and looks up every function; false with the reason in
    // `error` when something is missing.
    bool Load(const char* fileName, std::string& error);
};

}  // namespace Larkspur::Print
