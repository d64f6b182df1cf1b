#include "services_state.h"

#include <memory>
#include <span>

#include "program_heap.h"

ServicesState Services;

void ResetServicesState() {
  std::destroy_at(&Services);  // the flag cannot be assigned as a whole: built anew
  std::construct_at(&Services);
  ProgramHeap() = Heap(std::span(ProgramHeap().Base(), kProgramHeapSize));
}
