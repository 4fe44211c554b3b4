#!/usr/bin/env bash
# Compiler launcher of the drawing libraries (see DosedeskLayers.cmake):
# drawing code opens no window. Its libraries link Qt Widgets (QCustomPlot is
# a widget), so no include root can keep dialogs out; after compiling, this
# reads what the object calls and refuses it (removing it, so the next build
# tries again) when that is a dialog, a message box, a file chooser, the
# desktop's handlers, or a call that puts a widget or window on the screen or
# runs a menu.
#   check-drawing-object.sh NM COMPILER ARGS...
set -u
nm=$1
shift
"$@" || exit $?

object=""
previous=""
for arg in "$@"; do
  [ "$previous" = "-o" ] && object=$arg
  previous=$arg
done
[ -n "$object" ] && [ -f "$object" ] || exit 0

classes='QDialog|QMessageBox|QFileDialog|QInputDialog|QProgressDialog|QErrorMessage|QColorDialog|QFontDialog|QWizard|QWizardPage|QMainWindow|QSplashScreen|QSystemTrayIcon|QAbstractPrintDialog|QPrintDialog|QPrintPreviewDialog|QPageSetupDialog|QDesktopServices|DesktopServices|FileDialogs'
shows='(QWidget|QWindow)::(show|showNormal|showMaximized|showMinimized|showFullScreen)\(|QWindow::setVisible\(|QMenu::(exec|popup)\('
calls=$("$nm" -C -u "$object" | sed -n 's/^ *U //p' |
        grep -E "(^|[^A-Za-z0-9_])(($classes)::|$shows)| for ($classes)\$" | sort -u)
if [ -n "$calls" ]; then
  echo "$object: drawing code opens no window or dialog, but calls:" >&2
  echo "$calls" | sed 's/^/  /' >&2
  rm -f "$object"
  exit 1
fi
