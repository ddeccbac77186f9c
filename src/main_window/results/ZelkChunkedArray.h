#pragma once
// An append-only array stored in fixed chunks: growing never copies what is
// already stored, so a list of a million records needs no doubling spike.
//
// View() shares the chunks with a read-only view that outlives clear(). An
// element written before the view was taken may be read through it on
// another thread as long as nobody writes that element again (appending
// writes only elements beyond it).

#include <cstddef>
#include <memory>
#include <vector>

template <typename T, unsigned ChunkBits>
class TZelkChunkedView {
public:
  static constexpr size_t ChunkSize = size_t{1} << ChunkBits;

  const T& operator[](size_t I) const { return FChunks[I >> ChunkBits][I & (ChunkSize - 1)]; }
  const T* Data(size_t First) const { return &(*this)[First]; }

private:
  template <typename, unsigned>
  friend class TZelkChunkedArray;
  std::vector<std::shared_ptr<const T[]>> FChunks;
};

template <typename T, unsigned ChunkBits = 14>
class TZelkChunkedArray {
public:
  static constexpr size_t ChunkSize = size_t{1} << ChunkBits;

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }

  T& operator[](size_t I) { return FChunks[I >> ChunkBits][I & (ChunkSize - 1)]; }
  const T& operator[](size_t I) const { return FChunks[I >> ChunkBits][I & (ChunkSize - 1)]; }

  void push_back(const T& Value) {
    if ((FSize >> ChunkBits) == FChunks.size()) FChunks.push_back(std::shared_ptr<T[]>(new T[ChunkSize]));
    (*this)[FSize++] = Value;
  }

  // Room for count contiguous elements inside one chunk (count <= ChunkSize);
  // skips the rest of the current chunk when they would not fit. Answers the
  // index of the first element.
  size_t AppendContiguous(const T* Values, size_t Count) {
    if (Count == 0) return FSize;
    const size_t InChunk = FSize & (ChunkSize - 1);
    if (InChunk != 0 && InChunk + Count > ChunkSize) FSize += ChunkSize - InChunk;
    const size_t First = FSize;
    while (((FSize + Count + ChunkSize - 1) >> ChunkBits) > FChunks.size())
      FChunks.push_back(std::shared_ptr<T[]>(new T[ChunkSize]));
    T* Target = &(*this)[First];
    for (size_t I = 0; I < Count; ++I) Target[I] = Values[I];
    FSize += Count;
    return First;
  }

  // Pointer to count contiguous elements stored by AppendContiguous.
  const T* Data(size_t First) const { return &(*this)[First]; }

  void clear() {
    FChunks.clear();
    FChunks.shrink_to_fit();
    FSize = 0;
  }

  size_t BytesReserved() const { return FChunks.size() * ChunkSize * sizeof(T); }

  // Cost: one shared pointer per chunk.
  TZelkChunkedView<T, ChunkBits> View() const {
    TZelkChunkedView<T, ChunkBits> View;
    View.FChunks.assign(FChunks.begin(), FChunks.end());
    return View;
  }

private:
  std::vector<std::shared_ptr<T[]>> FChunks;
  size_t FSize = 0;
};
