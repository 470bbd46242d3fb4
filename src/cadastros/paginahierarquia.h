#pragma once
#include <QHash>
#include <QString>

#include <functional>

#include "cadastros/nivelhierarquia.h"
#include "cadastros/paginacadastro.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zarn {

// A aba "Hierarquia": estados > cidades > empresas > salas numa árvore, com
// novo (dentro do selecionado; nada selecionado = estado), editar, excluir e
// abrir a planta de uma sala. Os campos de cada nível vêm do servidor
// (niveis); a carga da árvore também enche TelaCadastros::salas.
class PaginaHierarquia : public PaginaCadastro {
    Q_OBJECT
public:
    // Papéis da coluna 0 de cada item da árvore.
    static constexpr int PAPEL_TIPO = Qt::UserRole;       // tipo do nível
    static constexpr int PAPEL_CODIGO = Qt::UserRole + 1; // código do registro
    static constexpr int PAPEL_PAI = Qt::UserRole + 2;    // código do pai (0 num estado)
    static constexpr int PAPEL_NOME = Qt::UserRole + 3;   // nome do registro

    explicit PaginaHierarquia(TelaCadastros* tela);

    // Os campos, quando ainda não chegaram, e a árvore.
    void atualizar() override;
    void carregarCamposHierarquia();
    void carregarHierarquia(std::function<void()> pronto = {}, bool mesmoComErro = false);

    void novoNivel();
    void editarNivel();
    void excluirNivel();
    void abrirPlanta();
    void limparSelecao();

    QTreeWidget* arvore = nullptr;
    QPushButton* botaoNovoNivel = nullptr;
    QPushButton* botaoEditarNivel = nullptr;
    QPushButton* botaoExcluirNivel = nullptr;
    QPushButton* botaoAbrirPlanta = nullptr;
    QPushButton* botaoLimparSelecao = nullptr;
    QLabel* dicaHierarquia = nullptr;
    QHash<QString, NivelHierarquia> niveis;

private:
    void aoMudarSelecaoDaArvore();
    void preencherArvore(const QJsonObject& resposta);
    // O item atual, só quando também está selecionado.
    QTreeWidgetItem* selecionado() const;
    QString tipoSelecionado() const;
};

}
