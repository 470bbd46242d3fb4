#pragma once
#include <QHash>
#include <QList>

#include "cadastros/paginacadastro.h"
#include "nucleo/dispositivocadastro.h"
#include "nucleo/estado.h"

class QCheckBox;
class QPushButton;

namespace zarn {

class EditorDispositivo;
class TabelaDispositivos;

// A aba "Dispositivos": o inventário em tabela, com o status ao vivo da
// consulta da janela principal, novo, detalhes (a ficha), editar ou ver e
// excluir (depois de mostrar o que a exclusão apaga). Todo inventário que o
// cliente anuncia refaz a tabela.
//
// Credenciais: só o administrador que marca a caixa recebe a lista com
// usuário, senha e comunidade, e ela vem direto para esta página, nunca pelo
// sinal do inventário que as outras telas ouvem. Desmarcar (ou perder o
// perfil) esquece os segredos guardados e esvazia a coluna.
class PaginaDispositivos : public PaginaCadastro {
    Q_OBJECT
public:
    explicit PaginaDispositivos(TelaCadastros* tela, EditorDispositivo* editor);

    void atualizar() override;
    void temaMudou() override;
    // Pede o inventário, com credenciais quando a caixa está marcada.
    void pedirInventario();
    void aoReceberInventarioCadastro(const QList<DispositivoCadastro>& lista);
    void aplicarEstado(const QHash<QString, Estado>& porNo);
    void editarDispositivo();
    void excluirDispositivo();
    void detalhes();

    const QList<DispositivoCadastro>& inventario() const;

    TabelaDispositivos* tabelaDispositivos = nullptr;
    QPushButton* botaoNovoDispositivo = nullptr;
    QPushButton* botaoEditarDispositivo = nullptr;
    QPushButton* botaoExcluirDispositivo = nullptr;
    QPushButton* botaoDetalhesDispositivo = nullptr;
    QCheckBox* caixaCredenciais = nullptr;

private:
    void aoMarcarCredenciais(bool marcada);
    void aoReceberComCredenciais(const QList<DispositivoCadastro>& lista);
    void ajustarBotoes();
    // Linha atual dentro do inventário, ou -1 (com o aviso).
    int linhaEscolhida();

    EditorDispositivo* m_editor;
};

}
