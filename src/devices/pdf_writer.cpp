#include "devices/pdf_writer.h"

bool pdf_document(const vector_picture::Recording&, std::string&) {
  return false;
}
