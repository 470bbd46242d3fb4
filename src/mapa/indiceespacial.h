#pragma once
#include <QPointF>
#include <QRectF>

#include <functional>
#include <vector>

#include "mapa/geometriamapa.h"
#include "nucleo/enlace.h"
#include "nucleo/mapa.h"

namespace zarn {

// Um enlace da vista com as pontas já resolvidas: i é a posição do enlace em
// Mapa::enlaces; a e b, as das pontas em Mapa::nos.
struct EnlaceDaVista {
    int i = 0;
    int a = 0;
    int b = 0;
};

// Quem pertence à vista, na ordem do mapa.
struct MembrosDaVista {
    std::vector<int> nos; // posições em Mapa::nos
    std::vector<EnlaceDaVista> enlaces; // só os de pontas que pertencem à vista
    bool temAnimavel = false; // algum desses enlaces tem decoração animada
};

// Índice espacial de uma vista do mapa: os membros da vista e uma grade
// uniforme de células com os nós e enlaces que tocam cada uma. Serve aos
// testes de acerto do mouse e ao recorte da pintura.
//
// Contrato:
// - Tudo é feito sob demanda e guardado até uma invalidação. Quem muda o mapa
//   avisa: invalidarMembros() quando nós ou enlaces entram, saem ou mudam de
//   vista (ou a própria vista muda); invalidarGrade() quando só posições ou
//   tamanhos mudam.
// - O mapa passado a membros() e candidatos() é o mesmo até a próxima
//   invalidação; as posições devolvidas apontam para ele.
// - Um nó ocupa a caixa dele com folga FOLGA_NO; um enlace, a faixa ao redor do
//   segmento entre os centros das pontas, com folga FOLGA_ENLACE (o que a
//   pintura e o teste de acerto dele podem alcançar).
// - candidatos() pode devolver a mais (todo o conteúdo das células tocadas),
//   nunca a menos: quem chama faz o teste exato.
class IndiceEspacial {
public:
    using FiltroEnlace = std::function<bool(const Enlace&)>;

    // pertence: se o nó é da vista. animavel: se o enlace tem decoração
    // animada (só para MembrosDaVista::temAnimavel); vazio conta como não.
    explicit IndiceEspacial(FiltroNo pertence = {}, FiltroEnlace animavel = {});

    void invalidarMembros();
    void invalidarGrade();

    const MembrosDaVista& membros(const Mapa& mapa);
    // Monta a grade se preciso; devolve os membros.
    const MembrosDaVista& grade(const Mapa& mapa);

    // Nós (posições em Mapa::nos) e enlaces (posições em membros().enlaces)
    // cujas células tocam r, cada um uma vez, em ordem crescente.
    void candidatos(const Mapa& mapa, const QRectF& r, std::vector<int>& nos, std::vector<int>& enlaces);

    // Lado da célula da última grade montada, em unidades do mapa.
    double celula() const { return m_celula; }

private:
    FiltroNo m_pertence;
    FiltroEnlace m_animavel;
    MembrosDaVista m_membros;
    bool m_membrosValidos = false;
    bool m_gradeValida = false;
    double m_celula = 256;
    QPointF m_origem;
    int m_colunas = 0;
    int m_linhas = 0;
    std::vector<std::vector<int>> m_celNos;
    std::vector<std::vector<int>> m_celEnlaces;
    // Marcas da última consulta, para não repetir quem está em várias células.
    std::vector<unsigned> m_marcaNos;
    std::vector<unsigned> m_marcaEnlaces;
    unsigned m_carimbo = 0;
};

}
