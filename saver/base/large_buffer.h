#pragma once
#include <cstddef>
#include <vector>

// Frame-sized buffers (the planes, the pictures) are written end to end the
// first time they are used. Each page of fresh memory then costs the kernel a
// fault, and a 1920x1080 frame's tens of megabytes in small pages cost tens
// of milliseconds on one thread before the first coarse picture can start.
// The platform may give such a buffer larger pages, where it can do so
// without privileges; otherwise the call does nothing.
void PrepareLargeBuffer(void* start, std::size_t bytes);

// v = n copies of value. Fresh storage is prepared before it is first
// written; storage that is large enough already is reused as it is.
template <class T>
void AssignLarge(std::vector<T>& v, std::size_t n, const T& value) {
  if (v.capacity() < n) {
    std::vector<T>().swap(v);
    v.reserve(n);
    PrepareLargeBuffer(v.data(), n * sizeof(T));
  }
  v.assign(n, value);
}
