#pragma once
// Oito floats, ou oito pixels, de uma vez, em AVX2: o mesmo pacote de
// pacote4.h, com o dobro da largura. Só serve a código compilado para AVX2
// (cada função leva o alvo), e só é chamado depois de perguntar ao
// processador se ele tem AVX2. As contas saem iguais às de quatro, bit a bit:
// as mesmas operações, casa por casa, sem contas fundidas.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define TAVRIN_PACOTE8 1
#include <immintrin.h>

#include <QtGlobal>

#define TAVRIN_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace zarn::desenho {

struct Pacote8 {
    static constexpr int N = 8;
    using F = __m256;
    using I = __m256i;

    TAVRIN_AVX2 static F um(float v) { return _mm256_set1_ps(v); }
    TAVRIN_AVX2 static F zero() { return _mm256_setzero_ps(); }
    TAVRIN_AVX2 static F ler(const float* p) { return _mm256_loadu_ps(p); }
    TAVRIN_AVX2 static void escrever(float* p, F v) { _mm256_storeu_ps(p, v); }
    TAVRIN_AVX2 static F mais(F a, F b) { return _mm256_add_ps(a, b); }
    TAVRIN_AVX2 static F menos(F a, F b) { return _mm256_sub_ps(a, b); }
    TAVRIN_AVX2 static F vezes(F a, F b) { return _mm256_mul_ps(a, b); }
    TAVRIN_AVX2 static F minimo(F a, F b) { return _mm256_min_ps(a, b); }
    TAVRIN_AVX2 static F maximo(F a, F b) { return _mm256_max_ps(a, b); }
    TAVRIN_AVX2 static F raiz(F a) { return _mm256_sqrt_ps(a); }
    TAVRIN_AVX2 static F menor(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    TAVRIN_AVX2 static bool algum(F mascara) { return _mm256_movemask_ps(mascara) != 0; }
    TAVRIN_AVX2 static F seguidos(int x)
    {
        return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }

    TAVRIN_AVX2 static I inteiro(int v) { return _mm256_set1_epi32(v); }
    TAVRIN_AVX2 static I zeroI() { return _mm256_setzero_si256(); }
    TAVRIN_AVX2 static I truncar(F a) { return _mm256_cvttps_epi32(a); }
    TAVRIN_AVX2 static I comoInteiro(F mascara) { return _mm256_castps_si256(mascara); }
    TAVRIN_AVX2 static I lerPixels(const quint32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    TAVRIN_AVX2 static void escreverPixels(quint32* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    TAVRIN_AVX2 static bool todosIguais(I a, I b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
    TAVRIN_AVX2 static I ou(I a, I b) { return _mm256_or_si256(a, b); }
    TAVRIN_AVX2 static I escolher(I mascara, I a, I b) { return _mm256_blendv_epi8(b, a, mascara); }
    TAVRIN_AVX2 static I esquerda16(I a) { return _mm256_slli_epi32(a, 16); }
    TAVRIN_AVX2 static I direita24(I a) { return _mm256_srli_epi32(a, 24); }
    TAVRIN_AVX2 static I menos32(I a, I b) { return _mm256_sub_epi32(a, b); }
    TAVRIN_AVX2 static I menos16(I a, I b) { return _mm256_sub_epi16(a, b); }
    TAVRIN_AVX2 static I mais8(I a, I b) { return _mm256_add_epi8(a, b); }
    TAVRIN_AVX2 static I mais16(I a, I b) { return _mm256_add_epi16(a, b); }
    TAVRIN_AVX2 static I vezes16(I a, I b) { return _mm256_mullo_epi16(a, b); }
    TAVRIN_AVX2 static I direita8em16(I a) { return _mm256_srli_epi16(a, 8); }
    TAVRIN_AVX2 static I e(I a, I b) { return _mm256_and_si256(a, b); }
    TAVRIN_AVX2 static I eNao(I a, I b) { return _mm256_andnot_si256(a, b); }
};

}

#undef TAVRIN_AVX2
#endif
