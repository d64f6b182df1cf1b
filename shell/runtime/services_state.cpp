#include "services_state.h"

#include <span>

#include "heap.h"

ServicesState Services;

void ResetServicesState() {
  Services = ServicesState{};
  ProgramHeap() = Heap(std::span(ProgramHeap().Base(), kProgramHeapSize));
}
