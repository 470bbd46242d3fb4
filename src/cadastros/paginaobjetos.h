#pragma once
#include <QJsonArray>

#include "cadastros/paginacadastro.h"
#include "cadastros/telacadastros.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zarn {

// A aba "Objetos": os objetos estáticos do mapa (rack, datacenter, poste),
// com filtro, novo, editar, excluir e "Ver no mapa"; os sem rede são contados
// no alerta, com o atalho para o grupo "Sem rede" do mapa. Também abre o
// formulário curto de um objeto novo num ponto do mapa (novoObjetoEm).
// Direitos pelo "pode" da própria resposta. A linha i da tabela é o elemento
// i de listaObjetos; o filtro só esconde linhas.
class PaginaObjetos : public PaginaCadastro {
    Q_OBJECT
public:
    static constexpr int PAPEL_CODIGO = Qt::UserRole + 1;
    enum Coluna {
        ColNome,
        ColExibirNome,
        ColForma,
        ColRede,
        ColIcone,
        ColTamanho,
        ColPosicao,
        ColEnlaces,
        ColCadastrado,
        NUM_COLUNAS
    };

    explicit PaginaObjetos(TelaCadastros* tela);

    void atualizar() override;
    void carregarObjetos();
    void novoObjeto();
    void editarObjeto();
    void excluirObjeto();
    void verNoMapa();
    // O objeto novo no ponto (x, y) do mapa, que vira o centro dele; rede ≤ 0 = sem rede.
    void novoObjetoEm(int x, int y, int rede);

    QTableWidget* tabelaObjetos = nullptr;
    QPushButton* botaoNovoObjeto = nullptr;
    QPushButton* botaoEditarObjeto = nullptr;
    QPushButton* botaoExcluirObjeto = nullptr;
    QPushButton* botaoObjetoNoMapa = nullptr;
    QLabel* alertaObjetos = nullptr;
    QLineEdit* filtroObjetos = nullptr;
    QLabel* contagemObjetos = nullptr;
    QWidget* barraFiltroObjetos = nullptr;

    bool podeEditarObjetos = false;
    QJsonArray listaObjetos;

private:
    void preencher(const QJsonObject& resposta);
    void filtrar();
    // Formas do último "formas" da lista, ou as do catálogo do mapa.
    TelaCadastros::Opcoes formas() const;
    // Linha atual dentro da lista, ou -1 (com o aviso).
    int linhaEscolhida();
};

}
