// Hands a file the app made to the person: the phone's share sheet where the browser can share
// files (a calendar file goes straight to the calendar app there), else a download, which the
// browser opens with the device's own handler for the file's type.
"use strict";

function shareOrDownload(name, type, bytes, record) {
  const blob = new Blob([bytes], { type });
  const file = typeof File === "function" ? new File([blob], name, { type }) : null;
  if (record) record({ name, type, text: new TextDecoder().decode(bytes) });
  if (file && navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
    navigator.share({ files: [file], title: name }).catch((e) => {
      // Dismissed by the person, or refused (no activation left): the download still brings it.
      if (e && e.name !== "AbortError") download(blob, name);
    });
    return true;
  }
  download(blob, name);
  return true;
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
