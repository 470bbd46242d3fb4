#pragma once
// Quatro floats, ou quatro pixels, de uma vez, em SSE2: as contas por pixel
// da escrita direta (nucleodireto.h, nucleotraco.h) são escritas uma vez só
// sobre um pacote, e este é o de quatro, que todo processador x86-64 tem. O
// de oito está em pacote8.h. Não é interface para fora do desenho do mapa.
#if defined(__SSE2__)
#include <emmintrin.h>

#include <QtGlobal>

namespace zarn::desenho {

struct Pacote4 {
    static constexpr int N = 4;
    using F = __m128;
    using I = __m128i;

    static F um(float v) { return _mm_set1_ps(v); }
    static F zero() { return _mm_setzero_ps(); }
    static F ler(const float* p) { return _mm_loadu_ps(p); }
    static void escrever(float* p, F v) { _mm_storeu_ps(p, v); }
    static F mais(F a, F b) { return _mm_add_ps(a, b); }
    static F menos(F a, F b) { return _mm_sub_ps(a, b); }
    static F vezes(F a, F b) { return _mm_mul_ps(a, b); }
    static F minimo(F a, F b) { return _mm_min_ps(a, b); }
    static F maximo(F a, F b) { return _mm_max_ps(a, b); }
    static F raiz(F a) { return _mm_sqrt_ps(a); }
    // Máscara das casas em que a < b.
    static F menor(F a, F b) { return _mm_cmplt_ps(a, b); }
    static bool algum(F mascara) { return _mm_movemask_ps(mascara) != 0; }
    // x, x + 1, x + 2, x + 3.
    static F seguidos(int x) { return _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)); }

    static I inteiro(int v) { return _mm_set1_epi32(v); }
    static I zeroI() { return _mm_setzero_si128(); }
    static I truncar(F a) { return _mm_cvttps_epi32(a); }
    static I comoInteiro(F mascara) { return _mm_castps_si128(mascara); }
    static I lerPixels(const quint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void escreverPixels(quint32* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static bool todosIguais(I a, I b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xffff; }
    static I ou(I a, I b) { return _mm_or_si128(a, b); }
    // Onde a máscara, a; no resto, b.
    static I escolher(I mascara, I a, I b) { return _mm_or_si128(_mm_and_si128(mascara, a), _mm_andnot_si128(mascara, b)); }
    static I esquerda16(I a) { return _mm_slli_epi32(a, 16); }
    static I direita24(I a) { return _mm_srli_epi32(a, 24); }
    static I menos32(I a, I b) { return _mm_sub_epi32(a, b); }
    static I menos16(I a, I b) { return _mm_sub_epi16(a, b); }
    static I mais8(I a, I b) { return _mm_add_epi8(a, b); }
    // Em cada metade de 16 bits.
    static I mais16(I a, I b) { return _mm_add_epi16(a, b); }
    static I vezes16(I a, I b) { return _mm_mullo_epi16(a, b); }
    static I direita8em16(I a) { return _mm_srli_epi16(a, 8); }
    static I e(I a, I b) { return _mm_and_si128(a, b); }
    // ~a & b.
    static I eNao(I a, I b) { return _mm_andnot_si128(a, b); }
};

// O pacote que todo processador da plataforma tem.
using PacoteComum = Pacote4;

}
#else
namespace zarn::desenho {

// Sem SSE2: os núcleos vão pixel a pixel.
struct PacoteComum {
    static constexpr int N = 1;
};

}
#endif
