// The browser's print of a chart: the app hands over the chart's page as SVG (web/PrintView.cpp,
// the desktop's A4 page in the same measures, fonts and colours); it becomes the page's print
// view, the only thing printed, and the browser's print sheet opens on it, where a phone prints
// the chart or saves it as a PDF.
"use strict";

function printPage(svg, title, record) {
  let view = document.getElementById("print-view");
  if (!view) {
    view = document.createElement("div");
    view.id = "print-view";
    view.setAttribute("aria-hidden", "true");
    const style = document.createElement("style");
    style.textContent =
      "#print-view { position: fixed; left: -10000px; top: 0; width: 210mm; pointer-events: none; }\n" +
      "#print-view svg { display: block; width: 210mm; height: 296mm; }\n" +
      "@media print {\n" +
      "  @page { size: A4; margin: 0; }\n" +
      "  html, body { height: auto; overflow: visible; background: #fff; }\n" +
      "  body > *:not(#print-view) { display: none !important; }\n" +
      "  #print-view { position: static; display: block; }\n" +
      "}\n";
    document.head.appendChild(style);
    document.body.appendChild(view);
  }
  view.innerHTML = svg;
  // A task's name longer than its tile is drawn narrower to fit it, as the desktop's page fits it.
  for (const text of view.querySelectorAll("text.task")) {
    const width = Number(text.getAttribute("data-width"));
    try {
      if (width > 0 && text.getComputedTextLength() > width) {
        text.setAttribute("textLength", String(width));
        text.setAttribute("lengthAdjust", "spacingAndGlyphs");
      }
    } catch (e) { /* not laid out: printed as it is */ }
  }
  if (record) record({ svg, title });
  const before = document.title;
  // The print sheet names a saved PDF after the page's title.
  document.title = title;
  document.fonts.ready.then(() => {
    try {
      window.print();
    } finally {
      document.title = before;
    }
  });
  return true;
}
