#pragma once
#include <QJsonArray>
#include <QList>

#include <functional>

#include "cadastros/campoform.h"
#include "cadastros/paginacadastro.h"
#include "cadastros/telacadastros.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zarn {

class FormularioGenerico;

// A aba "Redes": a lista das redes com a cidade de cada uma (as antigas, sem
// cidade, ficam marcadas e contadas no alerta), criar, editar, excluir (o
// servidor diz antes o que a exclusão leva), as conexões entre redes e o
// "Ver no mapa". A carga também enche a lista de escolha `redes` da tela,
// que os formulários de dispositivo e de objeto usam. Direitos pelo "pode"
// da própria resposta. A linha i da tabela é o elemento i de listaRedes.
class PaginaRedes : public PaginaCadastro {
    Q_OBJECT
public:
    static constexpr int PAPEL_CODIGO = Qt::UserRole + 1;
    enum Coluna { ColNome, ColCidade, ColCidr, ColVlan, ColTipo, ColDispositivos, ColCadastrado, NUM_COLUNAS };

    explicit PaginaRedes(TelaCadastros* tela);

    // A aba ficou atual: cidades e redes, os dois pedidos juntos.
    void atualizar() override;
    // Pede a lista e refaz a página e `redes`; pronto roda depois de uma carga
    // boa e, com mesmoComErro, também depois de uma falha.
    void carregarRedes(std::function<void()> pronto = {}, bool mesmoComErro = false);
    void novaRede();
    void editarRede();
    void excluirRede();
    void verNoMapa();
    void abrirTopologiaRedes();

    QTableWidget* tabelaRedes = nullptr;
    QPushButton* botaoNovaRede = nullptr;
    QPushButton* botaoEditarRede = nullptr;
    QPushButton* botaoExcluirRede = nullptr;
    QPushButton* botaoTopologia = nullptr;
    QPushButton* botaoVerNoMapa = nullptr;
    QLabel* alertaRedes = nullptr;

    bool podeEditarRedes = false;
    QJsonArray listaRedes;

private:
    void preencher(const QJsonObject& resposta);
    // Código da rede da linha atual, ou 0 (com o aviso) quando não há linha escolhida.
    int codigoEscolhido();
    TelaCadastros::OpcoesFormulario opcoesDoFormulario() const;
};

// Os campos do formulário de rede, com as cidades para escolher.
QList<CampoForm> camposRede(const TelaCadastros::Opcoes& cidades);
// Texto de uma célula: número truncado para inteiro (saturado nos limites de
// 64 bits) em decimal; texto vazio vira "—".
QString textoDaCelula(const QJsonValue& valor);
// "Cor no Canvas" só se edita com "Automática" desmarcada (e fora da leitura).
void aplicarCorAutomatica(FormularioGenerico* formulario);

}
