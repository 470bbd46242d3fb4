#pragma once
#include <QDialog>
#include <QJsonArray>
#include <QList>

#include "nucleo/tema.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace zarn {

class ClienteApi;

// As permissões de um dispositivo: para um alvo (o grupo de todos os
// usuários ou um usuário), quais ações ele pode fazer neste ativo. O servidor
// manda as ações, os usuários, os conjuntos salvos e o padrão do perfil
// ("/dispositivo_permissoes.php" sob "/app"); salvar grava as ações marcadas
// como o conjunto inteiro do alvo escolhido. Um alvo sem conjunto salvo segue
// o padrão do perfil.
//
// Mostra no máximo seis ações. Ações que um conjunto salvo tem e o diálogo
// não mostra continuam no que se salva (não somem por não terem caixa); e sem
// uma leitura bem-sucedida não há o que salvar: o botão só se habilita depois
// dela, para um conjunto vazio nunca apagar o do grupo por engano.
class DialogoPermissoesDispositivo : public QDialog {
    Q_OBJECT
public:
    static constexpr int MAX_ACOES = 6;

    DialogoPermissoesDispositivo(ClienteApi* api, int dispositivo, const QString& nome, const Tema& tema,
                                 QWidget* parent = nullptr);

    // Chave de alvo de um conjunto salvo: null é o grupo (""), o resto o código em decimal.
    static QString chaveDoAlvo(const QJsonValue& usuario);

private:
    void montar();
    void carregar();
    void aoCarregar(const QJsonObject& resposta);
    void salvar();
    void atualizarResumo();
    void pintar();
    void mostrarErro(const QString& texto);
    // O conjunto salvo do alvo; vazio quando não há.
    QJsonArray conjuntoDo(const QString& alvo) const;

    ClienteApi* m_api;
    int m_dispositivo;
    QString m_nome;
    Tema m_tema;
    QJsonArray m_permissoes;
    QJsonArray m_usuarios;
    QJsonArray m_conjuntos;
    QJsonArray m_padrao;
    bool m_carregado = false;
    QComboBox* m_comboAlvo = nullptr;
    QList<QCheckBox*> m_caixas;
    QLabel* m_rotuloConjunto = nullptr;
    QLabel* m_rotuloResumo = nullptr;
    QLabel* m_rotuloStatus = nullptr;
    QPushButton* m_botaoSalvar = nullptr;
};

}
